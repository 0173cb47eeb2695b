#pragma once
// The add-in's process-wide context, as far as the kernel interface needs it:
// it exists from the add-in's first gated entry on, names the folders the
// toolpath kernel is loaded from and the folder its job files go to.

#include <mutex>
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
    // Creates the context when there is none; answers it.
    static ApplicationContext& create();
    // Removes the context (process exit, tests).
    static void destroy();

    // The host's main window, the parent of the add-in's windows; null when
    // the host has none.
    mastercam::CWnd* getMainWindow() const;

    // The folders searched for the kernel and simulation libraries, in order.
    // By default the folders the build put libXQKernel.so and
    // libXQSimulation.so in.
    std::vector<std::u16string> getKernelFolders() const;
    void setKernelFolders(std::vector<std::u16string> folders);

    // The intermediate folder option inside the product folder "Lumaro" of the
    // private temporary folder; the product folder is created when missing, the
    // intermediate one is left to the regeneration. An absolute option stands
    // for the whole path. Empty when there is no safe temporary folder and the
    // option is relative.
    std::u16string getTemporaryFolder() const;
    // The part open in the host, answering from the host at each call.
    const Document* getDocument() const;

private:
    ApplicationContext();

    mutable std::mutex mutex_;
    std::vector<std::u16string> kernelFolders_;
};
