/*
 * Writes namespace registries out through writeNamespacesDocument and compares the text with
 * golden files under QOR_TEST_DATA. Registration order and key order differ on purpose in the
 * first test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestPaths.h"
#include "base/xml/NamespaceRegistry.h"
#include "testsupport/TestEnvironment.h"

namespace {

using qortest::readFile;

TEST(NamespaceRegistryTest, DocumentListsTheUrisInKeyOrder) {
    qortest::TempFolder folder;
    NamespaceRegistry registry;
    registerNamespace(registry, u"urn:c", 3);
    registerNamespace(registry, u"urn:a", 1);
    registerNamespace(registry, u"urn:b", 2);
    // A second registration of urn:a changes nothing: the size stays 3 and the number stays 1, not
    // 9.
    registerNamespace(registry, u"urn:a", 9);
    ASSERT_EQ(registry.size(), 3u);
    EXPECT_EQ(registry.at(u"urn:a").number, 1);
    std::filesystem::path out = folder / "namespaces.xml";
    ASSERT_TRUE(writeNamespacesDocument(registry, out.u16string()));
    EXPECT_EQ(readFile(out), readFile(std::filesystem::path(QOR_TEST_DATA) / "namespaces-golden.xml"));
}

TEST(NamespaceRegistryTest, EmptyRegistryAndMissingFolder) {
    qortest::TempFolder folder;
    std::filesystem::path out = folder / "empty.xml";
    ASSERT_TRUE(writeNamespacesDocument(NamespaceRegistry(), out.u16string()));
    EXPECT_EQ(readFile(out), readFile(std::filesystem::path(QOR_TEST_DATA) / "namespaces-empty.xml"));
    // The folder "no" does not exist, so the write answers false.
    EXPECT_FALSE(writeNamespacesDocument(NamespaceRegistry(), (folder / "no" / "such.xml").u16string()));
}

}  // namespace
