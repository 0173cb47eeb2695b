#pragma once
// The user's preferences. One process-wide record holds the built-in values
// until the settings start-up reads the stored ones (load); the preferences
// dialog and the main menu change it and write it back whole (save). Stored
// under the add-in's key of the current user: every value in its subkey
// "options", except the three folders, which live in the key itself.
//
// Readers take a value at each use, from any thread: every read and write of
// the record goes through one lock, so a reader never sees a text half
// replaced, and a whole record replaced at once (set) is seen whole.

#include <cstdint>
#include <mutex>
#include <string>

class Options {
public:
    // How messages of one kind are written: style bits and a colour.
    struct MessageFormat {
        static constexpr uint32_t BOLD = 1;
        static constexpr uint32_t ITALIC = 2;
        static constexpr uint32_t STRIKE_OUT = 4;
        static constexpr uint32_t UNDERLINE = 8;
        uint32_t style = 0;
        // 0x00BBGGRR.
        uint32_t color = 0;
        bool operator==(const MessageFormat&) const = default;
    };

    // The preferences with their built-in values (what "Reset" restores).
    // Where the value taken for a missing registry value differs from the
    // built-in one, load says so.
    struct Values {
        std::u16string editor = u"VARNOEdit.exe";
        // Section key of the page the parameters dialog opens first; kept by
        // that dialog under its own key, never by load or save.
        std::u16string previousDialogPage = std::u16string(1, u'\0');
        bool showFragments = true;
        bool autoOpenMessages = false;
        bool beepOnCompletion = true;
        bool sendEmailOnCompletion = false;
        // Whole minutes a regeneration must take before its e-mail is sent.
        uint32_t emailMinimumCompletionTime = 5;
        std::u16string senderOfEmail;
        std::u16string recipientOfEmail;
        std::u16string smtpServer;
        std::u16string kernelFolderOne;
        std::u16string kernelFolderTwo;
        std::u16string kernelFolderThree;
        // 0 the installation folder only, 2 folder two first, 3 folder three
        // first, any other value folder one first; only in beta mode.
        uint32_t kernelFolderSelection = 0;
        // ARC_FILTER_*; honoured only in beta mode.
        uint32_t arcFilter = 2;
        bool showDuplicateKeyAccelerators = false;
        bool showToolTips = true;
        bool askBeforeRemoval = true;
        bool showGenerationDialog = true;
        bool automaticallySelectSurfaces = true;
        bool denyScreenSaver = false;
        bool enterAsTab = false;
        bool flipSpinningDirection = false;
        bool cycleOnAccelerator = true;
        bool beepOnFailedAction = false;
        bool tradeMemoryForCpu = true;
        // 0 manually, 1 daily, 2 weekly, 3 monthly.
        uint32_t checkUpdates = 0;
        bool connectToInternetServer = false;
        bool renderToolInDialog = true;
        bool keepModuleResident = true;
        bool assumeUnmodifiedSolids = false;
        bool showToolView = true;
        bool showGeometry = false;
        bool showBoundaries = false;
        bool showToolpathMoves = true;
        bool showToolpathEndPoints = false;
        bool showToolpathToolChanges = false;
        bool showToolpathWithOcclusion = true;
        bool writeNCIParameters = true;
        bool reuseStl = false;
        bool allowFpuOptimizations = true;
        // Flipped by the main menu for the session; never stored.
        bool useDebugKernel = false;
        bool betaMode = false;
        bool allowMultiThreading = false;
        bool warningsAsErrors = false;
        bool showHints = true;
        MessageFormat errorFormat{MessageFormat::BOLD, 0x0000A0};
        MessageFormat warningFormat{MessageFormat::BOLD, 0x004040};
        MessageFormat informationFormat{0, 0xA00000};
        MessageFormat hintFormat{0, 0x808010};
        // Never stored.
        MessageFormat debugFormat{0, 0x009000};
        // REMOVE_INTERMEDIATE_FILES*, KEEP_INTERMEDIATE_FILES.
        uint32_t intermediatePolicy = 2;
        bool cacheData = true;
        std::u16string intermediateFolder = u"qor";
        std::u16string stylesheetFolder;
        std::u16string localeFolder = u"locales";
        uint32_t sortToolsByField = 0;

        bool operator==(const Values&) const = default;
    };

    // "arc filter": 0 the add-in's own arc filter of the NC output, 1 the
    // host's arc filter, 2 the kernel's own arc output (no filter of ours).
    static constexpr int32_t ARC_FILTER_INTEGRATED = 0;
    static constexpr int32_t ARC_FILTER_MASTERCAM = 1;
    static constexpr int32_t ARC_FILTER_NONE = 2;
    // "intermediate policy".
    static constexpr uint32_t REMOVE_INTERMEDIATE_FILES = 0;
    static constexpr uint32_t REMOVE_INTERMEDIATE_FILES_ON_SUCCESS = 1;
    static constexpr uint32_t KEEP_INTERMEDIATE_FILES = 2;

    // The process-wide record.
    static Options& options();

    Options() = default;
    explicit Options(const Values& values) : values_(values) {}
    Options(const Options& other) : values_(other.get()) {}
    Options& operator=(const Options& other);

    // A copy of every value.
    Values get() const;
    // Replaces every value at once.
    void set(const Values& values);
    // One value: options().get(&Options::Values::showHints).
    template <class T>
    T get(T Values::*field) const {
        std::lock_guard lock(mutex_);
        return values_.*field;
    }
    template <class T, class U>
    void set(T Values::*field, U&& value) {
        std::lock_guard lock(mutex_);
        values_.*field = std::forward<U>(value);
    }

    // Reads every stored value from the current user's registry; a value that
    // is missing or of another type takes its default, numbers out of range
    // are brought back into it. Never fails, reports nothing.
    void load();
    // Writes every stored value; write failures are ignored. Outside beta mode
    // "arc filter" is written as 2, leaving the record's own value alone.
    void save() const;

    // Switches read from the registry at each call, never written: true when
    // missing or unreadable.
    static bool getUseNewRest();
    static bool getUseSolidTriangulation();

    std::u16string getPreviousDialogPage() const { return get(&Values::previousDialogPage); }
    void setPreviousDialogPage(const std::u16string& page) { set(&Values::previousDialogPage, page); }
    bool getWriteNCIParameters() const { return get(&Values::writeNCIParameters); }

    bool getBetaMode() const { return get(&Values::betaMode); }
    void setBetaMode(bool on) { set(&Values::betaMode, on); }
    int32_t getArcFilter() const { return static_cast<int32_t>(get(&Values::arcFilter)); }
    void setArcFilter(int32_t value) { set(&Values::arcFilter, static_cast<uint32_t>(value)); }
    bool getDenyScreenSaver() const { return get(&Values::denyScreenSaver); }
    void setDenyScreenSaver(bool on) { set(&Values::denyScreenSaver, on); }
    bool getBeepOnCompletion() const { return get(&Values::beepOnCompletion); }
    void setBeepOnCompletion(bool on) { set(&Values::beepOnCompletion, on); }
    bool getAssumeUnmodifiedSolids() const { return get(&Values::assumeUnmodifiedSolids); }
    void setAssumeUnmodifiedSolids(bool on) { set(&Values::assumeUnmodifiedSolids, on); }
    bool getCacheData() const { return get(&Values::cacheData); }
    void setCacheData(bool on) { set(&Values::cacheData, on); }
    bool getReuseStl() const { return get(&Values::reuseStl); }
    void setReuseStl(bool on) { set(&Values::reuseStl, on); }
    bool getShowHints() const { return get(&Values::showHints); }
    void setShowHints(bool on) { set(&Values::showHints, on); }
    bool getWarningsAsErrors() const { return get(&Values::warningsAsErrors); }
    void setWarningsAsErrors(bool on) { set(&Values::warningsAsErrors, on); }
    uint32_t getIntermediatePolicy() const { return get(&Values::intermediatePolicy); }
    void setIntermediatePolicy(uint32_t policy) { set(&Values::intermediatePolicy, policy); }
    bool getAllowMultiThreading() const { return get(&Values::allowMultiThreading); }
    void setAllowMultiThreading(bool on) { set(&Values::allowMultiThreading, on); }
    bool getKeepModuleResident() const { return get(&Values::keepModuleResident); }
    void setKeepModuleResident(bool on) { set(&Values::keepModuleResident, on); }
    std::u16string getIntermediateFolder() const { return get(&Values::intermediateFolder); }
    void setIntermediateFolder(std::u16string folder) { set(&Values::intermediateFolder, std::move(folder)); }

private:
    mutable std::mutex mutex_;
    Values values_;
};
