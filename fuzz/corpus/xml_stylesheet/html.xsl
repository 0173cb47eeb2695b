<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:output method="html" indent="yes"/>
  <xsl:key name="byName" match="item" use="@name"/>
  <xsl:template match="/">
    <html><body>
      <table><xsl:apply-templates select="//item"/></table>
      <p><xsl:value-of select="count(key('byName', 'first'))"/> <xsl:value-of select="sum(//item)"/></p>
      <xsl:variable name="tree"><x>1</x><x>2</x></xsl:variable>
      <xsl:copy-of select="exsl:node-set($tree)/x[2]"/>
    </body></html>
  </xsl:template>
  <xsl:template match="item"><tr><td><xsl:value-of select="translate(@name, 'abc', 'ABC')"/></td><td><xsl:number/></td></tr></xsl:template>
</xsl:stylesheet>
