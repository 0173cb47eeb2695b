#pragma once
// Where the parser stands in the document: line and column from 1, 0 when unknown.
// A locator handed to a content handler stays valid until that parse ends.

#include <cstdint>

class SAXLocator {
public:
    virtual int32_t getLineNumber() const = 0;
    virtual int32_t getColumnNumber() const = 0;

protected:
    ~SAXLocator() = default;
};

// A fixed position, as recorded with an error.
class SAXPosition final : public SAXLocator {
public:
    SAXPosition(int32_t line, int32_t column) : line_(line), column_(column) {}
    int32_t getLineNumber() const override { return line_; }
    int32_t getColumnNumber() const override { return column_; }

private:
    int32_t line_;
    int32_t column_;
};
