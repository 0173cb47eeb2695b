<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="title"/>
  <xsl:template match="/report">
    <xsl:value-of select="$title"/>
    <xsl:for-each select="item">
      <xsl:sort select="@name" order="descending"/>
      <xsl:value-of select="concat(position(), ': ', @name, ' = ', format-number(. * 2, '#,##0.00'))"/>
      <xsl:if test="position() != last()">, </xsl:if>
    </xsl:for-each>
    <xsl:call-template name="count"><xsl:with-param name="n" select="3"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="count">
    <xsl:param name="n"/>
    <xsl:if test="$n &gt; 0"><xsl:value-of select="$n"/><xsl:call-template name="count"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template></xsl:if>
  </xsl:template>
</xsl:stylesheet>
