<?xml version="1.0" encoding="utf-8"?>
<!-- A locale document as a page for translators and reviewers: the locale's
     description, country code and information, then every message with its
     English text beside its translation; untranslated messages are marked. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:l="http://www.varno.example/xml/2008/locale" exclude-result-prefixes="l">
  <xsl:output method="html" encoding="utf-8" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:template match="/l:locale">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=utf-8"/>
        <title><xsl:value-of select="l:description"/></title>
        <style type="text/css">
          body { font-family: sans-serif; font-size: 10pt; margin: 1em; }
          h1 { font-size: 14pt; }
          table { border-collapse: collapse; width: 100%; }
          th, td { border: 1px solid #b0b0b0; padding: 2px 6px; text-align: left; vertical-align: top; }
          th { background: #e8e8e8; }
          td.number { text-align: right; color: #606060; }
          td.untranslated { color: #a00000; font-style: italic; }
          td.text { white-space: pre-wrap; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="l:description"/></h1>
        <table class="about">
          <tr><th>Country</th><td><xsl:value-of select="l:country"/></td></tr>
          <tr><th>Information</th><td class="text"><xsl:value-of select="l:meta"/></td></tr>
          <tr><th>Messages</th><td><xsl:value-of select="count(l:message)"/></td></tr>
          <tr><th>Untranslated</th><td><xsl:value-of select="count(l:message[string-length(.) = 0])"/></td></tr>
        </table>
        <p/>
        <table class="messages">
          <tr><th>Index</th><th>Native message</th><th>Translated message</th></tr>
          <xsl:apply-templates select="l:message"/>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="l:message">
    <tr>
      <td class="number"><xsl:value-of select="position()"/></td>
      <td class="text"><xsl:value-of select="@name"/></td>
      <xsl:choose>
        <xsl:when test="string-length(.) = 0">
          <td class="untranslated">untranslated</td>
        </xsl:when>
        <xsl:otherwise>
          <td class="text"><xsl:value-of select="."/></td>
        </xsl:otherwise>
      </xsl:choose>
    </tr>
  </xsl:template>
</xsl:stylesheet>
