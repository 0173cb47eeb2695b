/*
 * Finds a root element's local name and namespace by running a SAX parse that its own handler
 * breaks off at the first start tag, then going by what that handler recorded.
 */
#include "base/xml/DocumentInformation.h"

#include "base/xml/ComInitializer.h"
#include "base/xml/SAXXMLReader.h"
#include "base/xml/XMLException.h"
#include "platform/os/ComApartment.h"

int32_t DocumentInformationContentHandler::startElement(const std::u16string& uri,
                                                        const std::u16string& local, const std::u16string&,
                                                        const SAXAttributes&) {
    found = true;
    namespaceURI = uri;
    localName = local;
    return platform::E_FAIL;  // nothing after the root's start tag is needed
}

Validified<std::pair<std::u16string, std::u16string>> getDocumentInformation(
    const std::u16string& pathOrURL) {
    using Result = Validified<std::pair<std::u16string, std::u16string>>;
    // Declared first so that it is destroyed last, after the reader and the handler.
    ComInitializer com;
    if (!com.isInitialized()) {
        return Result();
    }
    SAXXMLReader reader;
    Reference<DocumentInformationContentHandler> handler(new DocumentInformationContentHandler());
    reader.putContentHandler(handler);
    try {
        if (platform::succeeded(reader.parseURL(pathOrURL))) {
            return Result(std::make_pair(handler->localName, handler->namespaceURI));
        }
    } catch (...) {
    }
    // The handler's own E_FAIL makes a good file's parse look failed, so found, not the result,
    // tells that stop from a file that broke before its root.
    if (handler->found) {
        return Result(std::make_pair(handler->localName, handler->namespaceURI));
    }
    return Result();
}
