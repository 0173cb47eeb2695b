<?xml version="1.0" encoding="utf-8"?>
<!--
  The setup sheet of one operation: a printable page for the machine shop made
  from the operation's parameters document. Everything that is not in the
  document arrives as text parameters. The toolpath's figures arrive in
  millimetres and millimetres per minute whatever the part's unit, and are
  shown in the part's unit ("unit"); the geometry's extents arrive in the
  part's unit. Parameters that describe moves are only passed when the
  toolpath has moves.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:p="http://www.varno.example/xml/2003/qor-parameters/1.0"
    xmlns:str="http://exslt.org/strings"
    exclude-result-prefixes="p str">

  <xsl:output method="html" encoding="utf-8" indent="yes" doctype-system="about:legacy-compat"/>

  <xsl:param name="product"/>
  <xsl:param name="version"/>
  <xsl:param name="unit"/>
  <xsl:param name="geometry"/>
  <xsl:param name="date"/>
  <xsl:param name="time"/>
  <xsl:param name="machine-name"/>
  <xsl:param name="locale-url"/>
  <xsl:param name="locale-name"/>
  <xsl:param name="locale-country"/>
  <xsl:param name="operation-id"/>
  <xsl:param name="strategy-name"/>
  <xsl:param name="geometry-image-url"/>
  <xsl:param name="tool-image-url"/>
  <xsl:param name="geometry-minimum-x"/>
  <xsl:param name="geometry-maximum-x"/>
  <xsl:param name="geometry-minimum-y"/>
  <xsl:param name="geometry-maximum-y"/>
  <xsl:param name="geometry-minimum-z"/>
  <xsl:param name="geometry-maximum-z"/>
  <xsl:param name="toolpath-minimum-x"/>
  <xsl:param name="toolpath-maximum-x"/>
  <xsl:param name="toolpath-minimum-y"/>
  <xsl:param name="toolpath-maximum-y"/>
  <xsl:param name="toolpath-minimum-z"/>
  <xsl:param name="toolpath-maximum-z"/>
  <xsl:param name="toolpath-rapid-distance"/>
  <xsl:param name="toolpath-lead-distance"/>
  <xsl:param name="toolpath-cutting-distance"/>
  <xsl:param name="toolpath-number-of-rapid"/>
  <xsl:param name="toolpath-number-of-linear"/>
  <xsl:param name="toolpath-number-of-circular"/>
  <xsl:param name="toolpath-minimum-arc-radius"/>
  <xsl:param name="toolpath-maximum-arc-radius"/>
  <xsl:param name="toolpath-minimum-arc-chord-length"/>
  <xsl:param name="toolpath-maximum-arc-chord-length"/>
  <xsl:param name="toolpath-minimum-feedrate"/>
  <xsl:param name="toolpath-maximum-feedrate"/>
  <xsl:param name="toolpath-average-feedrate"/>
  <xsl:param name="toolpath-machining-time" select="'0'"/>

  <!-- The sections every operation has; any other child of the root is the strategy's own. -->
  <xsl:variable name="common-sections"
      select="' meta tool holder linking geometry boundaries fillet toolpath operation '"/>
  <xsl:variable name="strategy"
      select="/p:parameters/*[not(contains($common-sections, concat(' ', local-name(), ' ')))][1]"/>
  <xsl:variable name="tool" select="/p:parameters/p:tool"/>
  <xsl:variable name="geometry-unit">
    <xsl:choose>
      <xsl:when test="$unit = 'inches'">in</xsl:when>
      <xsl:otherwise>mm</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- Millimetres to the part's unit for the toolpath's figures. -->
  <xsl:variable name="toolpath-scale">
    <xsl:choose>
      <xsl:when test="$unit = 'inches'">0.03937007874015748</xsl:when>
      <xsl:otherwise>1</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- The strategy as the pages name it; its section's word where none is given. -->
  <xsl:variable name="strategy-title">
    <xsl:choose>
      <xsl:when test="string-length($strategy-name) &gt; 0"><xsl:value-of select="$strategy-name"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="translate(local-name($strategy), '-', ' ')"/></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="tool-unit">
    <xsl:choose>
      <xsl:when test="$tool/@unit = 'inches'">in</xsl:when>
      <xsl:otherwise>mm</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:template match="/">
    <html>
      <head>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <title>Setup sheet: operation <xsl:value-of select="$operation-id"/></title>
        <style>
          body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1.5em; }
          header { display: flex; align-items: center; justify-content: space-between;
                   border-bottom: 2px solid #1c3468; padding-bottom: 0.5em; margin-bottom: 1em; }
          header h1 { font-size: 16pt; margin: 0; color: #1c3468; }
          header .facts { text-align: right; font-size: 9pt; color: #444; }
          h2 { font-size: 11pt; color: #1c3468; border-bottom: 1px solid #b0bac8; margin: 1.2em 0 0.4em; }
          table { border-collapse: collapse; margin-bottom: 0.5em; }
          th, td { border: 1px solid #c8ced8; padding: 2px 8px; text-align: left; vertical-align: top; }
          th { background: #eef1f6; font-weight: normal; color: #333; }
          td.number { text-align: right; font-variant-numeric: tabular-nums; }
          .tool { display: flex; gap: 1.5em; align-items: flex-start; }
          .tool img { width: 192px; height: 192px; border: 1px solid #c8ced8; }
          .columns { display: flex; gap: 2em; flex-wrap: wrap; }
          .note { color: #555; font-size: 8.5pt; }
          footer { margin-top: 2em; border-top: 1px solid #b0bac8; padding-top: 0.3em; font-size: 8pt; color: #555; }
          @media print {
            body { margin: 0; font-size: 9pt; }
            section { break-inside: avoid; }
            a { color: inherit; text-decoration: none; }
          }
        </style>
      </head>
      <body>
        <header>
          <img class="logo" src="varno-integration-logo.png" alt="Logo" width="210" height="60"/>
          <h1>Setup sheet</h1>
          <div class="facts">
            <div><xsl:value-of select="$date"/><xsl:text> </xsl:text><xsl:value-of select="$time"/></div>
            <div><xsl:value-of select="$machine-name"/></div>
            <div>Unit: <xsl:value-of select="$unit"/></div>
          </div>
        </header>

        <section class="operation">
          <h2>Operation</h2>
          <table>
            <tr><th>Operation</th><td id="operation-id"><xsl:value-of select="$operation-id"/></td></tr>
            <tr><th>Strategy</th><td id="strategy"><xsl:value-of select="$strategy-title"/></td></tr>
            <xsl:for-each select="/p:parameters/p:operation/@*">
              <tr><th><xsl:value-of select="translate(local-name(), '-', ' ')"/></th><td><xsl:value-of select="."/></td></tr>
            </xsl:for-each>
            <tr>
              <th>Part</th>
              <td class="part" id="part">
                <xsl:attribute name="title">
                  <xsl:call-template name="file-path"><xsl:with-param name="url" select="$geometry"/></xsl:call-template>
                </xsl:attribute>
                <xsl:call-template name="file-name"><xsl:with-param name="path" select="$geometry"/></xsl:call-template>
              </td>
            </tr>
          </table>
        </section>

        <section class="tool-section">
          <h2>Tool</h2>
          <div class="tool">
            <img id="tool-image" src="{$tool-image-url}" alt="Tool" width="256" height="256"/>
            <table>
              <tr><th>Type</th><td id="tool-type"><xsl:value-of select="$tool/@type"/></td></tr>
              <tr><th>Number</th><td class="number" id="tool-number"><xsl:value-of select="$tool/p:number/@value"/></td></tr>
              <xsl:call-template name="length-row">
                <xsl:with-param name="label">Diameter</xsl:with-param>
                <xsl:with-param name="id">tool-diameter</xsl:with-param>
                <xsl:with-param name="value" select="$tool/p:tip/@diameter"/>
                <xsl:with-param name="unit" select="$tool-unit"/>
              </xsl:call-template>
              <xsl:call-template name="length-row">
                <xsl:with-param name="label">Corner radius</xsl:with-param>
                <xsl:with-param name="value" select="$tool/p:tip/@corner-radius"/>
                <xsl:with-param name="unit" select="$tool-unit"/>
              </xsl:call-template>
              <xsl:if test="$tool/p:tip/@taper-angle">
                <tr><th>Taper angle</th><td class="number"><xsl:value-of select="$tool/p:tip/@taper-angle"/>°</td></tr>
              </xsl:if>
              <xsl:call-template name="length-row">
                <xsl:with-param name="label">Flute length</xsl:with-param>
                <xsl:with-param name="value" select="$tool/p:flute/@length"/>
                <xsl:with-param name="unit" select="$tool-unit"/>
              </xsl:call-template>
              <xsl:call-template name="length-row">
                <xsl:with-param name="label">Shoulder length</xsl:with-param>
                <xsl:with-param name="value" select="$tool/p:shoulder/@length"/>
                <xsl:with-param name="unit" select="$tool-unit"/>
              </xsl:call-template>
              <xsl:call-template name="length-row">
                <xsl:with-param name="label">Body length</xsl:with-param>
                <xsl:with-param name="value" select="$tool/p:body/@length"/>
                <xsl:with-param name="unit" select="$tool-unit"/>
              </xsl:call-template>
            </table>
          </div>
        </section>

        <section class="limits">
          <h2>Stock and limits</h2>
          <div class="columns">
            <div>
              <table>
                <caption>Geometry (<xsl:value-of select="$geometry-unit"/>)</caption>
                <tr><th></th><th>Minimum</th><th>Maximum</th></tr>
                <tr><th>X</th><td class="number"><xsl:value-of select="$geometry-minimum-x"/></td><td class="number"><xsl:value-of select="$geometry-maximum-x"/></td></tr>
                <tr><th>Y</th><td class="number"><xsl:value-of select="$geometry-minimum-y"/></td><td class="number"><xsl:value-of select="$geometry-maximum-y"/></td></tr>
                <tr><th>Z</th><td class="number"><xsl:value-of select="$geometry-minimum-z"/></td><td class="number"><xsl:value-of select="$geometry-maximum-z"/></td></tr>
              </table>
            </div>
            <div>
              <table id="toolpath-box">
                <caption>Toolpath (<xsl:value-of select="$geometry-unit"/>)</caption>
                <tr><th></th><th>Minimum</th><th>Maximum</th></tr>
                <tr><th>X</th><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-minimum-x"/></xsl:call-template></td><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-maximum-x"/></xsl:call-template></td></tr>
                <tr><th>Y</th><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-minimum-y"/></xsl:call-template></td><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-maximum-y"/></xsl:call-template></td></tr>
                <tr><th>Z</th><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-minimum-z"/></xsl:call-template></td><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-maximum-z"/></xsl:call-template></td></tr>
              </table>
            </div>
          </div>
        </section>

        <section class="toolpath">
          <h2>Toolpath</h2>
          <div class="columns">
            <table>
              <caption>Times and distances</caption>
              <tr>
                <th>Machining time</th>
                <td class="number" id="machining-time">
                  <xsl:call-template name="duration">
                    <xsl:with-param name="seconds" select="number($toolpath-machining-time)"/>
                  </xsl:call-template>
                </td>
              </tr>
              <tr><th>Rapid distance</th><td class="number" id="rapid-distance"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-rapid-distance"/><xsl:with-param name="pattern" select="'0.##'"/></xsl:call-template><xsl:text> </xsl:text><xsl:value-of select="$geometry-unit"/></td></tr>
              <tr><th>Lead distance</th><td class="number" id="lead-distance"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-lead-distance"/><xsl:with-param name="pattern" select="'0.##'"/></xsl:call-template><xsl:text> </xsl:text><xsl:value-of select="$geometry-unit"/></td></tr>
              <tr><th>Cutting distance</th><td class="number" id="cutting-distance"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-cutting-distance"/><xsl:with-param name="pattern" select="'0.##'"/></xsl:call-template><xsl:text> </xsl:text><xsl:value-of select="$geometry-unit"/></td></tr>
            </table>
            <xsl:if test="string-length($toolpath-number-of-linear) &gt; 0">
              <table>
                <caption>Moves</caption>
                <tr><th>Rapid moves</th><td class="number" id="rapid-moves"><xsl:value-of select="$toolpath-number-of-rapid"/></td></tr>
                <tr><th>Linear moves</th><td class="number" id="linear-moves"><xsl:value-of select="$toolpath-number-of-linear"/></td></tr>
                <tr><th>Arcs</th><td class="number" id="circular-moves"><xsl:value-of select="$toolpath-number-of-circular"/></td></tr>
                <xsl:if test="string-length($toolpath-minimum-arc-radius) &gt; 0">
                  <tr><th>Arc radius</th><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-minimum-arc-radius"/></xsl:call-template> to <xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-maximum-arc-radius"/></xsl:call-template><xsl:text> </xsl:text><xsl:value-of select="$geometry-unit"/></td></tr>
                  <tr><th>Arc chord length</th><td class="number"><xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-minimum-arc-chord-length"/></xsl:call-template> to <xsl:call-template name="toolpath-length"><xsl:with-param name="value" select="$toolpath-maximum-arc-chord-length"/></xsl:call-template><xsl:text> </xsl:text><xsl:value-of select="$geometry-unit"/></td></tr>
                </xsl:if>
              </table>
              <table>
                <caption>Feed rates (<xsl:value-of select="$geometry-unit"/>/min)</caption>
                <tr><th>Minimum</th><td class="number" id="minimum-feedrate"><xsl:call-template name="toolpath-feed"><xsl:with-param name="value" select="$toolpath-minimum-feedrate"/></xsl:call-template></td></tr>
                <tr><th>Maximum</th><td class="number" id="maximum-feedrate"><xsl:call-template name="toolpath-feed"><xsl:with-param name="value" select="$toolpath-maximum-feedrate"/></xsl:call-template></td></tr>
                <tr><th>Average</th><td class="number" id="average-feedrate"><xsl:call-template name="toolpath-feed"><xsl:with-param name="value" select="$toolpath-average-feedrate"/></xsl:call-template></td></tr>
              </table>
            </xsl:if>
            <xsl:if test="string-length($toolpath-number-of-linear) = 0">
              <p class="note" id="no-moves">The toolpath has no moves.</p>
            </xsl:if>
          </div>
        </section>

        <xsl:if test="$strategy">
          <section class="strategy">
            <h2>Strategy: <xsl:value-of select="$strategy-title"/></h2>
            <xsl:call-template name="settings">
              <xsl:with-param name="section" select="$strategy"/>
            </xsl:call-template>
          </section>
        </xsl:if>

        <section class="linking">
          <h2>Linking</h2>
          <xsl:call-template name="settings">
            <xsl:with-param name="section" select="/p:parameters/p:linking"/>
          </xsl:call-template>
        </section>

        <footer>
          <xsl:value-of select="$product"/><xsl:text> </xsl:text><xsl:value-of select="$version"/>
          <xsl:if test="string-length($locale-name) &gt; 0">
            <xsl:text> · </xsl:text><xsl:value-of select="$locale-name"/>
          </xsl:if>
        </footer>
      </body>
    </html>
  </xsl:template>

  <!-- A row "label: value unit", left out when the document has no value. -->
  <xsl:template name="length-row">
    <xsl:param name="label"/>
    <xsl:param name="id"/>
    <xsl:param name="value"/>
    <xsl:param name="unit"/>
    <xsl:if test="string-length($value) &gt; 0">
      <tr>
        <th><xsl:value-of select="$label"/></th>
        <td class="number">
          <xsl:if test="string-length($id) &gt; 0">
            <xsl:attribute name="id"><xsl:value-of select="$id"/></xsl:attribute>
          </xsl:if>
          <xsl:value-of select="$value"/><xsl:text> </xsl:text><xsl:value-of select="$unit"/>
        </td>
      </tr>
    </xsl:if>
  </xsl:template>

  <!-- A toolpath length (millimetres) in the part's unit: as given in
       millimetres, in inches to the pattern's decimals (a ten-thousandth for
       places; the six digits of a distance in millimetres hold no more than a
       hundredth of an inch). -->
  <xsl:template name="toolpath-length">
    <xsl:param name="value"/>
    <xsl:param name="pattern" select="'0.####'"/>
    <xsl:choose>
      <xsl:when test="$unit = 'inches' and string(number($value)) != 'NaN'">
        <xsl:variable name="scaled" select="number($value) * $toolpath-scale"/>
        <xsl:choose>
          <!-- No "-0" for what rounds to nothing. -->
          <xsl:when test="format-number($scaled, $pattern) = '-0'">0</xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($scaled, $pattern)"/></xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$value"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A feed rate (millimetres per minute) in the part's unit per minute. -->
  <xsl:template name="toolpath-feed">
    <xsl:param name="value"/>
    <xsl:choose>
      <xsl:when test="$unit = 'inches' and string(number($value)) != 'NaN'">
        <xsl:variable name="scaled" select="number($value) * $toolpath-scale"/>
        <xsl:choose>
          <!-- No "-0" for what rounds to nothing. -->
          <xsl:when test="format-number($scaled, '0.##') = '-0'">0</xsl:when>
          <xsl:otherwise><xsl:value-of select="format-number($scaled, '0.##')"/></xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$value"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The last part of a path or file URL: the part's file name. -->
  <xsl:template name="file-name">
    <xsl:param name="path"/>
    <xsl:choose>
      <xsl:when test="contains($path, '/')">
        <xsl:call-template name="file-name">
          <xsl:with-param name="path" select="substring-after($path, '/')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:call-template name="unescaped"><xsl:with-param name="text" select="$path"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A URL's escaped letters as they read ('%20' a space, '%C3%BC' u-umlaut). -->
  <xsl:template name="unescaped">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="function-available('str:decode-uri') and string(str:decode-uri($text)) != ''"><xsl:value-of select="str:decode-uri($text)"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A file URL's path, for the part's tooltip. -->
  <xsl:template name="file-path">
    <xsl:param name="url"/>
    <xsl:choose>
      <xsl:when test="starts-with($url, 'file://')"><xsl:call-template name="unescaped"><xsl:with-param name="text" select="substring-after($url, 'file://')"/></xsl:call-template></xsl:when>
      <xsl:otherwise><xsl:call-template name="unescaped"><xsl:with-param name="text" select="$url"/></xsl:call-template></xsl:otherwise>
    </xsl:choose>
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

  <!-- The settings of a section: one row per element, its attributes as "name value" pairs. -->
  <xsl:template name="settings">
    <xsl:param name="section"/>
    <table class="settings">
      <xsl:for-each select="$section/*">
        <tr>
          <th><xsl:value-of select="translate(local-name(), '-', ' ')"/></th>
          <td>
            <xsl:for-each select="@*">
              <xsl:if test="position() &gt; 1"><xsl:text>, </xsl:text></xsl:if>
              <xsl:if test="local-name() != 'value'">
                <xsl:value-of select="local-name()"/><xsl:text> </xsl:text>
              </xsl:if>
              <xsl:value-of select="."/>
            </xsl:for-each>
            <xsl:for-each select="*">
              <xsl:text>; </xsl:text>
              <xsl:value-of select="local-name()"/>
              <xsl:for-each select="@*">
                <xsl:text> </xsl:text><xsl:value-of select="local-name()"/><xsl:text> </xsl:text><xsl:value-of select="."/>
              </xsl:for-each>
            </xsl:for-each>
          </td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

</xsl:stylesheet>
