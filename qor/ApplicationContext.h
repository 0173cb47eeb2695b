#pragma once
// The add-in's process-wide context. The first gated entry creates it (after
// the settings start-up) and it lives until the process ends: it holds the
// installation folder, starts the script engine once and starts the
// background question for the latest version; it names the folders the
// toolpath kernel is loaded from and the folder its job files go to, and
// hands out the host's main window and the open part.

#include <functional>
#include <string>
#include <vector>

class Document;
namespace mastercam {
class CWnd;
}

class ApplicationContext {
public:
    // The context, or null before it was created.
    static ApplicationContext* getInstance();
    // Creates the context once per process: the settings start-up first, then
    // the context, then the background thread that asks the update server
    // for the latest version. Later calls return at once.
    static void initialize();
    // Creates the context when there is none, without the settings start-up
    // and without asking the update server; answers it.
    static ApplicationContext& create();
    // Removes the context (tests only: the add-in never does).
    static void destroy();

    // Starts the script engine; false when it cannot be used. The engine's own
    // start unless replaced (tests; an empty one puts the engine's own back);
    // the first context of the process, or the first after a replacement, runs
    // it once, and a failure is shown in a box without an owner.
    using ScriptEngineStart = std::function<bool()>;
    static void setScriptEngineStart(ScriptEngineStart start);

    // The setting "installation folder" (the current user's, else the
    // machine's), unchanged even when empty; without the setting, the folder
    // of the add-in's library file. Read once when the context is made.
    const std::u16string installationFolder;

    // The host's main window, the parent of the add-in's windows; null when
    // the host has none.
    mastercam::CWnd* getMainWindow() const;

    // The folders searched for the kernel and simulation libraries, in order:
    // in beta mode the kernel folder the preferences select (none for
    // selection 0), then the installation folder, then the fallback folders
    // (none in the add-in). Folders that are not absolute are left out: a
    // library is never looked for relative to the current folder.
    std::vector<std::u16string> getKernelFolders() const;
    // Replaces the list above (tests).
    void setKernelFolders(std::vector<std::u16string> folders);
    // The folders searched after the installation folder by every context of
    // the process: a test program's own build of the libraries.
    static void setFallbackKernelFolders(std::vector<std::u16string> folders);

    // The intermediate folder option inside the product folder "Lumaro" of the
    // private temporary folder; the product folder is made (private to the
    // user) when missing, the intermediate one is left to the regeneration. An
    // absolute option stands for the whole path. Empty when there is no safe
    // temporary folder and the option is relative.
    std::u16string getTemporaryFolder() const;
    // The part open in the host, answering from the host at each call.
    const Document* getDocument() const;

private:
    explicit ApplicationContext(std::u16string installationFolder);
    static ApplicationContext& createLocked();

    bool kernelFoldersSet_ = false;
    std::vector<std::u16string> kernelFolders_;
};

// Diagnostics of the add-in's own: the texts are accepted and dropped.
void logError(const std::u16string& text);
void logInformation(const std::u16string& text);
void logWarning(const std::u16string& text);
