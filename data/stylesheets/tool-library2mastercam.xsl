<?xml version="1.0" encoding="utf-8"?>
<!--
  A tool library as the host's text tool library: a comment line naming the
  columns, then one line per tool in library order, the fields separated by a
  tab: number, type, unit, diameter, corner radius, taper angle, flute length,
  shoulder length, body length, number of flutes, description, manufacturer
  and product id. A value the tool does not have is written as 0; tabs and
  line breaks in the texts become blanks, so that every tool stays one line.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:output method="text" encoding="utf-8"/>

  <xsl:template match="/">
    <xsl:text>; number&#9;type&#9;unit&#9;diameter&#9;corner radius&#9;taper angle&#9;flute length&#9;shoulder length&#9;body length&#9;flutes&#9;description&#9;manufacturer&#9;product id&#10;</xsl:text>
    <xsl:for-each select="*[local-name() = 'tool-library']/*[local-name() = 'tool']">
      <xsl:variable name="body" select="*[local-name() = 'body']"/>
      <xsl:value-of select="*[local-name() = 'nc']/@number"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:value-of select="@type"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:value-of select="@unit"/>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@diameter"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@corner-radius"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@taper-angle"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@flute-length"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@shoulder-length"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@body-length"/>
      </xsl:call-template>
      <xsl:call-template name="number">
        <xsl:with-param name="value" select="$body/@number-of-flutes"/>
      </xsl:call-template>
      <xsl:call-template name="text">
        <xsl:with-param name="value" select="*[local-name() = 'description']"/>
      </xsl:call-template>
      <xsl:call-template name="text">
        <xsl:with-param name="value" select="*[local-name() = 'manufacturer']"/>
      </xsl:call-template>
      <xsl:call-template name="text">
        <xsl:with-param name="value" select="*[local-name() = 'product-id']"/>
      </xsl:call-template>
      <xsl:text>&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>

  <!-- A tab, then the number, or 0 when the tool has none. -->
  <xsl:template name="number">
    <xsl:param name="value"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:choose>
      <xsl:when test="string($value) != ''">
        <xsl:value-of select="$value"/>
      </xsl:when>
      <xsl:otherwise>0</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A tab, then the text on one line. -->
  <xsl:template name="text">
    <xsl:param name="value"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="translate(string($value), '&#9;&#10;&#13;', '   ')"/>
  </xsl:template>

</xsl:stylesheet>
