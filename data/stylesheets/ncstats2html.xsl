<?xml version="1.0" encoding="utf-8"?>
<!--
  The toolpath statistics of one operation as a page. Lengths and feed rates
  in the document arrive in the document unit, named by the parameter "unit"
  ("mm", or the inch mark); slopes and sweeps are radians and the feed time is
  seconds. The page's style is "ncstats.css" beside it.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:s="http://www.varno.example/xml/2004/nc-stats"
    exclude-result-prefixes="s">

  <xsl:output method="html" encoding="utf-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:param name="locale-url"/>
  <xsl:param name="locale-name"/>
  <xsl:param name="locale-country"/>
  <xsl:param name="unit" select="'mm'"/>

  <xsl:variable name="feed-unit">
    <xsl:choose>
      <xsl:when test="$unit = 'mm'">mm/min</xsl:when>
      <xsl:otherwise>in/min</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="degrees-per-radian" select="57.29577951308232"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title>Toolpath statistics: <xsl:value-of select="/s:nc-stats/s:description"/></title>
        <link rel="stylesheet" href="ncstats.css"/>
      </head>
      <body>
        <xsl:apply-templates select="s:nc-stats"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="s:nc-stats">
    <h1>Toolpath statistics</h1>
    <p class="description" id="description"><xsl:value-of select="s:description"/></p>
    <div class="columns">
      <xsl:apply-templates select="s:bounding-box"/>
      <xsl:apply-templates select="s:counts"/>
      <xsl:apply-templates select="s:distances"/>
      <xsl:apply-templates select="s:feed"/>
      <xsl:apply-templates select="s:slope"/>
      <xsl:apply-templates select="s:circular-moves"/>
    </div>
    <p class="note">
      <xsl:text>Lengths in </xsl:text>
      <span id="unit"><xsl:value-of select="$unit"/></span>
      <xsl:text>, feed rates in </xsl:text><xsl:value-of select="$feed-unit"/>
      <xsl:text>.</xsl:text>
    </p>
  </xsl:template>

  <xsl:template match="s:bounding-box">
    <table id="bounding-box">
      <caption>Extents</caption>
      <tr><th></th><th>Minimum</th><th>Maximum</th></tr>
      <tr><th>X</th><xsl:call-template name="length"><xsl:with-param name="value" select="@x-minimum"/></xsl:call-template><xsl:call-template name="length"><xsl:with-param name="value" select="@x-maximum"/></xsl:call-template></tr>
      <tr><th>Y</th><xsl:call-template name="length"><xsl:with-param name="value" select="@y-minimum"/></xsl:call-template><xsl:call-template name="length"><xsl:with-param name="value" select="@y-maximum"/></xsl:call-template></tr>
      <tr><th>Z</th><xsl:call-template name="length"><xsl:with-param name="value" select="@z-minimum"/></xsl:call-template><xsl:call-template name="length"><xsl:with-param name="value" select="@z-maximum"/></xsl:call-template></tr>
    </table>
  </xsl:template>

  <xsl:template match="s:counts">
    <table id="counts">
      <caption>Counts</caption>
      <tr><th>Entities</th><td class="number"><xsl:value-of select="@entities"/></td></tr>
      <tr><th>Tool changes</th><td class="number"><xsl:value-of select="@tool-changes"/></td></tr>
      <tr><th>Rapid moves</th><td class="number"><xsl:value-of select="@rapid-moves"/></td></tr>
      <tr><th>Lead moves</th><td class="number"><xsl:value-of select="@lead-moves"/></td></tr>
      <tr><th>Cutting moves</th><td class="number"><xsl:value-of select="@cutting-moves"/></td></tr>
      <tr><th>Linear moves</th><td class="number"><xsl:value-of select="@linear-moves"/></td></tr>
      <tr><th>Circular moves</th><td class="number"><xsl:value-of select="@circular-moves"/></td></tr>
      <tr><th>Rapid fragments</th><td class="number"><xsl:value-of select="@rapid-fragments"/></td></tr>
      <tr><th>Lead fragments</th><td class="number"><xsl:value-of select="@lead-fragments"/></td></tr>
      <tr><th>Cutting fragments</th><td class="number"><xsl:value-of select="@cutting-fragments"/></td></tr>
    </table>
  </xsl:template>

  <xsl:template match="s:distances">
    <table id="distances">
      <caption>Distances</caption>
      <tr><th>Rapid</th><xsl:call-template name="length"><xsl:with-param name="value" select="@rapid-distance"/></xsl:call-template></tr>
      <tr><th>Lead</th><xsl:call-template name="length"><xsl:with-param name="value" select="@lead-distance"/></xsl:call-template></tr>
      <tr><th>Cutting</th><xsl:call-template name="length"><xsl:with-param name="value" select="@cutting-distance"/></xsl:call-template></tr>
      <tr><th>Linear</th><xsl:call-template name="length"><xsl:with-param name="value" select="@linear-distance"/></xsl:call-template></tr>
      <tr><th>Circular</th><xsl:call-template name="length"><xsl:with-param name="value" select="@circular-distance"/></xsl:call-template></tr>
      <tr class="total"><th>Total</th><xsl:call-template name="length"><xsl:with-param name="value" select="@total-distance"/></xsl:call-template></tr>
    </table>
  </xsl:template>

  <xsl:template match="s:feed">
    <table id="feed">
      <caption>Feed</caption>
      <tr><th>Minimum feed rate</th><td class="number"><xsl:value-of select="@minimum-feedrate"/><xsl:text> </xsl:text><xsl:value-of select="$feed-unit"/></td></tr>
      <tr><th>Maximum feed rate</th><td class="number"><xsl:value-of select="@maximum-feedrate"/><xsl:text> </xsl:text><xsl:value-of select="$feed-unit"/></td></tr>
      <tr><th>Average feed rate</th><td class="number"><xsl:value-of select="@average-feedrate"/><xsl:text> </xsl:text><xsl:value-of select="$feed-unit"/></td></tr>
      <tr>
        <th>Feed time</th>
        <td class="number" id="feed-time">
          <xsl:call-template name="duration"><xsl:with-param name="seconds" select="number(@feed-time)"/></xsl:call-template>
        </td>
      </tr>
    </table>
  </xsl:template>

  <xsl:template match="s:slope">
    <table id="slope">
      <caption>Slope</caption>
      <tr><th>Minimum</th><xsl:call-template name="angle"><xsl:with-param name="radians" select="@minimum"/></xsl:call-template></tr>
      <tr><th>Maximum</th><xsl:call-template name="angle"><xsl:with-param name="radians" select="@maximum"/></xsl:call-template></tr>
    </table>
  </xsl:template>

  <xsl:template match="s:circular-moves">
    <table id="arcs">
      <caption>Arcs</caption>
      <tr><th>In XY</th><td class="number"><xsl:value-of select="@xy-moves"/></td></tr>
      <tr><th>In XZ</th><td class="number"><xsl:value-of select="@xz-moves"/></td></tr>
      <tr><th>In YZ</th><td class="number"><xsl:value-of select="@yz-moves"/></td></tr>
      <tr><th>Counter-clockwise</th><td class="number"><xsl:value-of select="@ccw-moves"/></td></tr>
      <tr><th>Clockwise</th><td class="number"><xsl:value-of select="@cw-moves"/></td></tr>
      <tr><th>Minimum sweep</th><xsl:call-template name="angle"><xsl:with-param name="radians" select="@minimum-sweep"/></xsl:call-template></tr>
      <tr><th>Maximum sweep</th><xsl:call-template name="angle"><xsl:with-param name="radians" select="@maximum-sweep"/></xsl:call-template></tr>
      <tr><th>Minimum chord</th><xsl:call-template name="length"><xsl:with-param name="value" select="@minimum-chord"/></xsl:call-template></tr>
      <tr><th>Maximum chord</th><xsl:call-template name="length"><xsl:with-param name="value" select="@maximum-chord"/></xsl:call-template></tr>
      <tr><th>Minimum radius</th><xsl:call-template name="length"><xsl:with-param name="value" select="@minimum-radius"/></xsl:call-template></tr>
      <tr><th>Maximum radius</th><xsl:call-template name="length"><xsl:with-param name="value" select="@maximum-radius"/></xsl:call-template></tr>
    </table>
  </xsl:template>

  <!-- A length cell: the value with "mm" after a space, or the inch mark right after it. -->
  <xsl:template name="length">
    <xsl:param name="value"/>
    <td class="number">
      <xsl:value-of select="$value"/>
      <xsl:if test="$unit = 'mm'"><xsl:text> </xsl:text></xsl:if>
      <xsl:value-of select="$unit"/>
    </td>
  </xsl:template>

  <!-- An angle cell: degrees, rounded to a hundredth. -->
  <xsl:template name="angle">
    <xsl:param name="radians"/>
    <td class="number"><xsl:value-of select="format-number(number($radians) * $degrees-per-radian, '0.##')"/>°</td>
  </xsl:template>

  <!-- Seconds as h:mm:ss. -->
  <xsl:template name="duration">
    <xsl:param name="seconds"/>
    <xsl:variable name="whole" select="round($seconds)"/>
    <xsl:value-of select="floor($whole div 3600)"/>
    <xsl:text>:</xsl:text>
    <xsl:value-of select="format-number(floor(($whole mod 3600) div 60), '00')"/>
    <xsl:text>:</xsl:text>
    <xsl:value-of select="format-number($whole mod 60, '00')"/>
  </xsl:template>

</xsl:stylesheet>
