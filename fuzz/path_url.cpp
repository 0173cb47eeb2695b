// Paths and file URLs: the wide and the narrow native form of a text agree; a
// path made a URL and read back makes the same URL again; splitting and
// joining, and normalising, are stable after one pass (a URL read back has its
// doubled separators folded).

#include <string>

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/system/FileUrl.h"
#include "base/system/Path.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    const std::u16string path = fromUTF8(bytes);
    const std::string narrow = toUTF8(path);

    const NativePath wideNative = toNativePath(path);
    const NativePath narrowNative = toNativePath(narrow);
    fuzz::check(wideNative.error == narrowNative.error && wideNative.path == narrowNative.path,
                "the wide and narrow native paths differ");

    const std::u16string url = pathToFileUrl(path, true);
    fuzz::check(isFileUrl(url), "a path's URL is no file URL");
    const Validified<std::u16string> back = fileUrlToPath(url);
    if (back.isValid()) {
        const std::u16string again = pathToFileUrl(*back, true);
        const Validified<std::u16string> backAgain = fileUrlToPath(again);
        fuzz::check(backAgain.isValid() && *backAgain == *back && pathToFileUrl(*backAgain, true) == again,
                    "a URL read back moves on a second pass");
    }
    pathToFileUrl(path, false);
    pathToFileUrl(narrow);
    fileUrlToPath(path);
    toLocalPath(path);

    const std::u16string joined = joinPath(splitPath(path));
    fuzz::check(joinPath(splitPath(joined)) == joined, "splitting and joining moves on a second pass");
    const std::u16string normal = normalizePath(path);
    fuzz::check(normalizePath(normal) == normal, "normalising moves on a second pass");

    combinePath(path, path);
    makeRelativePath(path, u"/tmp/a/b", false);
    makeRelativePath(u"/tmp/a/b", path, true);
    getFolder(path);
    getFilename(path);
    getExtension(path);
    removeExtension(path);
    replaceExtension(path, u"xml");
    getBaseName(path);
    collapseSeparators(path);
    isValidPath(path);
    isValidFileName(path.c_str());
    removeInvalidFileNameChars(path);
    isUNCPath(path);
    return 0;
}
