/*
 * Keeps track of parameters sheets by operation id and lets other threads reach them through the
 * interface thread. operationDialogs maps an id to its sheet, while ownedSheets tells which of
 * those sheets were made here and must be deleted here. Calls from the regeneration pass through
 * InterfaceThreadCalls, which queues them and wakes its window with a message.
 * installParametersSheets has to run on the interface thread first, because that window belongs to
 * the thread that creates it.
 */
#include "qor/ui/manager/OperationRegistries.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/Exception.h"
#include "base/Validified.h"
#include "base/system/Registry.h"
#include "platform/os/Threads.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Wnd.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/SheetProgress.h"

namespace ui = platform::ui;

std::map<uint32_t, ParametersPropertySheet*> Global::operationDialogs;
std::set<uint32_t> Global::regeneratingOperations;

namespace {

constexpr char16_t GENERATION_PAGE[] = u"generation";
constexpr char16_t PREVIOUS_PAGE[] = u"previous page";

// The sheets openParametersSheet made; the registry deletes them.
std::set<const ParametersPropertySheet*> ownedSheets;

// Callers take the sheet out of operationDialogs first, so the map never points to a deleted
// sheet. The window goes before the object that handles its messages.
void deleteSheet(ParametersPropertySheet* sheet) {
    if (sheet->hasWindow()) {
        sheet->DestroyWindow();
    }
    ownedSheets.erase(sheet);
    delete sheet;  // NOLINT(cppcoreguidelines-owning-memory): the registry owns what it made
}

std::u16string previousPage() {
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui\\parameters dialog",
                          RegistryKey::kRead, RegistryKey::kDefaultView);
    const Validified<std::u16string> page = key.getText(std::u16string(PREVIOUS_PAGE));
    // A value that cannot be read gives an empty name, so the sheet is then asked for no
    // particular page.
    return page.isValid() ? *page : std::u16string();
}

// A window of the interface thread that runs the calls other threads hand it.
class InterfaceThreadCalls final : public ui::CWnd {
public:
    static constexpr uint32_t RUN = ui::WM_USER + 0x1F0;

    bool create() {
        // Messages for a window are handled by the thread that created it, so the thread
        // remembered here is the one that will run the queued calls.
        threadId_ = platform::currentThreadId();
        return CreateEx(0, u"Static", u"", 0, ui::Rect{}, nullptr, 0);
    }
    bool isInterfaceThread() const { return platform::currentThreadId() == threadId_; }
    // On the interface thread at once; else queued there, and with `wait`
    // the caller waits until it has run.
    void run(std::function<void()> call, bool wait) {
        // A call made on the interface thread runs directly and does not wait behind queued ones.
        // Create the window before other threads use this; until then there is nothing to send a
        // message to.
        if (isInterfaceThread() || m_hWnd == nullptr) {
            call();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        // SendMessage returns once the interface thread has handled RUN, while PostMessage returns
        // at once. The call is queued before either, so the handler can find it.
        if (wait) {
            SendMessage(RUN);
        } else {
            PostMessage(RUN);
        }
    }

protected:
    ui::LResult WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
        if (message != RUN) {
            return CWnd::WindowProc(message, wParam, lParam);
        }
        // One RUN empties the queue in the order of arrival. If two calls are posted quickly, the
        // first message may run both, and the second finds the queue empty and does nothing.
        for (;;) {
            std::function<void()> next;
            {
                // The lock covers only taking the call out, not running it, so other threads can
                // go on queueing during a long call.
                std::lock_guard lock(mutex_);
                if (calls_.empty()) {
                    break;
                }
                next = std::move(calls_.front());
                calls_.pop_front();
            }
            next();
        }
        return 0;
    }

private:
    uint32_t threadId_ = 0;
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

class ParametersSheets final : public RegenerationSheets {
public:
    void closeParametersSheet(uint32_t operationId) override {
        // The id is captured by value because the caller does not wait and may have returned
        // before the call runs.
        calls.run([operationId] { closeSheet(operationId); }, false);
    }
    void clearRegenerating(uint32_t operationId) override {
        calls.run([operationId] { Global::regeneratingOperations.erase(operationId); }, false);
    }
    void markRegenerating(uint32_t operationId) override {
        calls.run([operationId] { Global::regeneratingOperations.insert(operationId); }, false);
    }
    GenerationSheet* openGenerationSheet(uint32_t operationId, const Parameters& parameters,
                                         Session& session) override {
        SheetProgress* opened = nullptr;
        // Waits, since the result is needed here and the closure refers to this function's own
        // variables.
        calls.run(
            [&] {
                if (openParametersSheetForId(operationId, &parameters,
                                             ParametersPropertySheet::MODE_GENERATION, {})) {
                    // Opening reports only success, so the sheet is looked up again. It may be one
                    // that was already open and has just been raised; the session is then attached
                    // to that sheet. If none could be made, the result stays null.
                    if (ParametersPropertySheet* sheet = findParametersSheet(operationId)) {
                        opened = &sheet->getProgress();
                        opened->setSession(&session);
                    }
                }
            },
            true);
        return opened;
    }

    static void closeSheet(uint32_t operationId) {
        const auto found = Global::operationDialogs.find(operationId);
        if (found == Global::operationDialogs.end()) {
            return;
        }
        ParametersPropertySheet* sheet = found->second;
        // The entry goes in either case, but a modal sheet, which is not in ownedSheets, is merely
        // forgotten: its window and object are left to whoever runs it.
        Global::operationDialogs.erase(found);
        if (ownedSheets.contains(sheet)) {
            deleteSheet(sheet);
        }
    }

    InterfaceThreadCalls calls;
};

ParametersSheets& parametersSheets() {
    // Never destroyed: its window would outlive the window system at exit.
    static auto* sheets = new ParametersSheets;  // NOLINT(cppcoreguidelines-owning-memory)
    return *sheets;
}

}  // namespace

bool openParametersSheet(const mastercam::Operation& operation, const Parameters* parameters, int32_t mode,
                         const std::u16string& page) {
    // The generation mode overrides the page asked for; in other modes an empty page falls back to
    // the remembered one.
    std::u16string key = mode == ParametersPropertySheet::MODE_GENERATION ? GENERATION_PAGE : page;
    if (key.empty()) {
        key = previousPage();
    }
    const uint32_t id = operation.getId();
    if (const auto found = Global::operationDialogs.find(id); found != Global::operationDialogs.end()) {
        // Comes before the context and parameters are checked, so raising an open sheet works even
        // with null parameters.
        if (found->second->hasWindow()) {
            found->second->raise();
            return true;
        }
        // The window is gone but the entry remained, so it is cleared away to free the id for a
        // new sheet.
        ParametersPropertySheet* closed = found->second;
        Global::operationDialogs.erase(found);
        if (ownedSheets.contains(closed)) {
            deleteSheet(closed);
        }
    }
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throw NullPointerException();
    }
    if (parameters == nullptr) {
        return false;
    }
    // Until release, the pointer deletes the sheet on each early way out, so a failed or throwing
    // creation leaves nothing in the registries.
    std::unique_ptr<ParametersPropertySheet> sheet;
    try {
        sheet = std::make_unique<ParametersPropertySheet>(context->getDocument(), operation, *parameters,
                                                          mode, true, nullptr);
        sheet->setDialogPageName(key);
        sheet->prepare();
        if (!sheet->Create(nullptr)) {
            return false;
        }
    } catch (...) {
        return false;
    }
    ParametersPropertySheet* made = sheet.release();
    ownedSheets.insert(made);
    Global::operationDialogs.emplace(id, made);
    made->raise();
    return true;
}

bool openParametersSheetForId(uint32_t operationId, const Parameters* parameters, int32_t mode,
                              const std::u16string& page) {
    const mastercam::Operation operation(operationId);
    if (operation.isEmpty()) {
        return false;
    }
    return openParametersSheet(operation, parameters, mode, page);
}

// The sheet is only lent to the caller, and its window may already be closed, as an entry can
// outlive the window.
ParametersPropertySheet* findParametersSheet(uint32_t operationId) {
    const auto found = Global::operationDialogs.find(operationId);
    return found != Global::operationDialogs.end() ? found->second : nullptr;
}

void enterModalSheet(uint32_t operationId, ParametersPropertySheet* sheet) {
    Global::operationDialogs.emplace(operationId, sheet);
}

void leaveModalSheet(uint32_t operationId, const ParametersPropertySheet* sheet) {
    const auto found = Global::operationDialogs.find(operationId);
    // Compares the sheet as well as the id. If operation 7 already had sheet A when modal sheet B
    // was entered, A kept the entry, and leaving B must not remove it.
    if (found != Global::operationDialogs.end() && found->second == sheet) {
        Global::operationDialogs.erase(found);
    }
}

void closeAllParametersSheets() {
    // Starts from the first entry each time, since closing erases it and would invalidate an
    // iterator. The loop ends because closeSheet removes the entry even for a sheet it does not
    // delete.
    while (!Global::operationDialogs.empty()) {
        ParametersSheets::closeSheet(Global::operationDialogs.begin()->first);
    }
}

void installParametersSheets() {
    ParametersSheets& sheets = parametersSheets();
    // The window is made before the registry is installed, so calls from other threads can be
    // queued from the start.
    if (sheets.calls.m_hWnd == nullptr) {
        sheets.calls.create();
    }
    if (RegenerationSheets::getInstalled() == nullptr) {
        RegenerationSheets::install(&sheets);
    }
}
