// What the regeneration does with what arrives on its streams: the kernel's
// status and preview brackets, and the toolpath operations that pass the
// computed toolpath on into the NC chain, check what the kernel reports
// through named parameters and feed the live display.

#include <cstring>

#include "base/Exception.h"
#include "base/FormatPrintf.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "geometry/Arc3D.h"
#include "geometry/Vector3D.h"
#include "nc/NCToolpath.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/cache/ToolpathCacheWriter.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/regeneration/output/PreviewMovementType.h"

namespace {

constexpr Message WRITE_FAILED("Failed to write NCI data.");
constexpr Message WRITE_FAILED_WITH_CODE("Failed to write NCI data with error code %1.");
constexpr Message COLLISION("Shaft and holder collision detected.");
constexpr Message EXTEND_TOOL("Tool length must be extended to %1 to avoid collision with holder.");
constexpr Message INCHES("in");
constexpr Message MILLIMETRES("mm");
constexpr Message BACKPLOT("Backplot");
constexpr Message DONE("Done!");

// Parameter names are compared whole and case-sensitively, so one different character lets the
// parameter through as an ordinary one.
constexpr const char* COLLISION_PARAMETER = "shaft and holder collision detected";
constexpr const char* TOOL_LENGTH_PARAMETER = "minimum-tool-length";

// Stage values of the output.
constexpr int32_t WRITING = 8;
constexpr int32_t WRITTEN = 10;
// Error codes of an end out of order and of an end the chain refused.
constexpr int32_t END_WITHOUT_BEGIN = 8;
constexpr int32_t END_REFUSED = 9;

// Arcs of the live display are drawn within this share of the strategy's tolerance.
constexpr double LIVE_ARC_TOLERANCE = 0.05;

// Throws when no stage is attached, instead of reporting a refusal. The operations call it after
// the cache copy has been fed, so the copy already holds the operation when this throws.
ToolpathStream& nextStage(const Regenerate& regeneration) {
    if (regeneration.chain.output == nullptr) {
        throwException(NullPointerException());
    }
    return *regeneration.chain.output;
}

// The answer of an operation passed on: a refusal is an error of the run.
bool passedOn(Regenerate& regeneration, bool accepted) {
    // An accepted operation can still answer false: goOn() has the last word, so a stopped run
    // ends the stream without a write error being added.
    if (!accepted) {
        regeneration.addErrorMessage(getMessageText(WRITE_FAILED));
        return false;
    }
    return regeneration.goOn();
}

// The display kind of a movement type; only its low byte is the type.
int displayKind(int type) { return toPreviewMovementType(type & 0xFF); }

void requestBackplotRefresh() {
    // The pointer is loaded once into a local, so the null test and the call use the same panel
    // even if the global changes in between.
    if (BackplotPanel* panel = Global::backplotDialog.load(std::memory_order_acquire)) {
        panel->requestRefresh();
    }
}

}  // namespace

// A begin while the state is WRITING is refused before anything is touched. After WRITTEN a new
// begin is accepted. The state changes before the chain is asked, so it stays WRITING even if the
// chain refuses.
bool Regenerate::begin() {
    if (flags.streamState == WRITING) {
        addErrorMessage(getMessageText(WRITE_FAILED));
        return false;
    }
    flags.streamState = WRITING;
    if (dialogs.generationDisplay != nullptr) {
        dialogs.generationDisplay->enableFragmentsControl();
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->begin();
    }
    return passedOn(*this, nextStage(*this).begin());
}

bool Regenerate::toolChange() {
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->toolChange();
    }
    return passedOn(*this, nextStage(*this).toolChange());
}

// The kernel's stream never starts passes of its own.
bool Regenerate::beginPass() { return false; }

// The duration is dropped: a dwell reaches neither the cache copy nor the chain, and the answer
// only tells whether the run goes on.
bool Regenerate::dwell(double) { return goOn(); }

// Points arrive in millimetres and are shown in the document's unit; the factor is 1.0 for a
// metric document, which leaves them unchanged.
void Regenerate::addLivePoint(const Vector3D& point) { chain.previewFragment.addMove(point * millimetre); }

void Regenerate::addLivePoint5D(const Vector3D& point, const Vector3D& axis) {
    // The tool axis is a direction: it is shown as a unit vector in any unit.
    chain.previewFragment.addMove5D(point * millimetre, axis.normalized());
}

void Regenerate::addLiveArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal) {
    const Vector3D end = to * millimetre;
    // An arc needs a start point, which is the last point of the fragment. With an empty fragment
    // there is none, so only the end point is added.
    if (chain.previewFragment.isEmpty()) {
        chain.previewFragment.addMove(end);
        return;
    }
    // A strategy tolerance of 0.01 gives 0.0005 here; a parameter set without a tolerance gives 0.
    const double tolerance = parameters.contains(ParameterID::TOLERANCE)
                                 ? LIVE_ARC_TOLERANCE * parameters.get<double>(ParameterID::TOLERANCE)
                                 : 0.0;
    // Centre and end are scaled because the fragment's last point already is; the normal is only a
    // direction and stays unscaled. The arc is built counterclockwise, so the normal alone decides
    // which way it turns.
    const Arc3D arc(center * millimetre, chain.previewFragment.lastPoint(), end, normal, Arc3D::ARC_CCW);
    chain.previewFragment.addArc(arc, tolerance, 0);
}

// A null axis means a move without tool axis. Inside a preview bracket the point is only collected
// in previewFragment, and endToolpath puts the fragment into the preview toolpath. Outside a
// bracket the move continues the backplot toolpath.
void Regenerate::showLiveMove(const Vector3D& to, const Vector3D* axis, int type) {
    auto add = [&] {
        if (axis != nullptr) {
            addLivePoint5D(to, *axis);
        } else {
            addLivePoint(to);
        }
    };
    if (chain.previewActive) {
        add();
        return;
    }
    // The first move outside a bracket switches the display over: the panel is told to set its
    // toolpath and the preview toolpath is emptied. Clearing the flag keeps later moves from doing
    // this again.
    if (chain.firstMove) {
        chain.firstMove = false;
        if (BackplotPanel* panel = Global::backplotDialog.load(std::memory_order_acquire)) {
            panel->setToolpath();
        }
        Global::previewToolpath.apply(
            [&](NCToolpath& toolpath) { toolpath.addFragment(chain.previewFragment); });
        Global::previewToolpath.clear();
    }
    bool closed = false;
    // continueFragment sees the fragment before the new point is added, so the order of these
    // calls matters. Both run under one lock, so a drawing thread using apply cannot see the state
    // between them.
    Global::backplotToolpath.apply([&](NCToolpath& toolpath) {
        const int kind = displayKind(type);
        closed = axis != nullptr ? toolpath.continueFragment5D(chain.previewFragment, kind)
                                 : toolpath.continueFragment(chain.previewFragment, kind);
        add();
    });
    // The panel is called only after apply has returned, so this function no longer holds the
    // toolpath lock while it does so.
    if (closed) {
        requestBackplotRefresh();
    }
}

void Regenerate::showLiveArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    bool closed = false;
    // Unlike a move, an arc inside a preview bracket goes through the preview toolpath at once,
    // not only into the fragment.
    Global::LiveToolpath& shown = chain.previewActive ? Global::previewToolpath : Global::backplotToolpath;
    shown.apply([&](NCToolpath& toolpath) {
        closed = toolpath.continueFragment(chain.previewFragment, displayKind(type));
        addLiveArc(center, to, normal);
    });
    if (closed) {
        requestBackplotRefresh();
    }
}

// Inside a preview bracket the move is display only: it returns true without reaching the cache
// copy or the chain, and without asking goOn(). Otherwise both get the unscaled point and the
// whole type, while the display uses the low byte only, so 0x0102 is shown as type 2.
bool Regenerate::move(const Vector3D& to, int type) {
    if (fragmentsShown) {
        showLiveMove(to, nullptr, type);
    }
    if (chain.previewActive) {
        return true;
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->move(to, type);
    }
    return passedOn(*this, nextStage(*this).move(to, type));
}

// The order is that of move: display, then the preview exit, then cache copy and chain. An early
// exit placed above the display would leave previews without arcs.
bool Regenerate::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    if (fragmentsShown) {
        showLiveArc(center, to, normal, type);
    }
    if (chain.previewActive) {
        return true;
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->arc(center, to, normal, type);
    }
    return passedOn(*this, nextStage(*this).arc(center, to, normal, type));
}

// The chain and the cache copy get the direction as it came; only the display normalizes it.
bool Regenerate::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    if (fragmentsShown) {
        showLiveMove(to, &direction, type);
    }
    if (chain.previewActive) {
        return true;
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->move5D(to, direction, type);
    }
    return passedOn(*this, nextStage(*this).move5D(to, direction, type));
}

bool Regenerate::setIntegerParameter(const char* name, int value) {
    // The name alone decides, whatever the value, and the parameter is passed on to nobody. The
    // null test must come first, since strcmp may not be given a null pointer.
    if (name != nullptr && std::strcmp(name, COLLISION_PARAMETER) == 0) {
        addErrorMessage(getMessageText(COLLISION));
        return false;
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->setIntegerParameter(name, value);
    }
    return passedOn(*this, nextStage(*this).setIntegerParameter(name, value));
}

bool Regenerate::setFloatParameter(const char* name, double value) {
    // This only warns, and the parameter still goes on with its value unchanged. Zero or a
    // negative length gives no warning.
    if (name != nullptr && std::strcmp(name, TOOL_LENGTH_PARAMETER) == 0 && value > 0) {
        const bool inches = snapshot.toolUnit == UNIT_INCHES;
        // The text follows the tool's unit, not the document's: 63.5 reads "2.5in" for an inch
        // tool and "63.5mm" otherwise, before any translation of the unit.
        const double length = inches ? value / 25.4 : value;
        addWarningMessage(formatMessage(
            EXTEND_TOOL, formatPrintf(u"%g", length) + getMessageText(inches ? INCHES : MILLIMETRES)));
    }
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->setFloatParameter(name, value);
    }
    return passedOn(*this, nextStage(*this).setFloatParameter(name, value));
}

bool Regenerate::setStringParameter(const char* name, const char* value) {
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->setStringParameter(name, value);
    }
    return passedOn(*this, nextStage(*this).setStringParameter(name, value));
}

bool Regenerate::setWideStringParameter(const char* name, const char16_t* value) {
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->setWideStringParameter(name, value);
    }
    return passedOn(*this, nextStage(*this).setWideStringParameter(name, value));
}

bool Regenerate::end() {
    // What is left in the fragment is shown before the state is checked, so the display is
    // completed even when the end itself is refused below.
    if (!chain.previewFragment.isEmpty()) {
        Global::backplotToolpath.apply([&](NCToolpath& toolpath) {
            toolpath.addFragment(chain.previewFragment);
            toolpath.buildDistanceIndex();
        });
        chain.previewFragment = NCToolpath::Fragment();
        if (BackplotPanel* panel = Global::backplotDialog.load(std::memory_order_acquire)) {
            panel->refresh(getMessageText(BACKPLOT) + u" - " + getMessageText(DONE));
        }
    }
    if (flags.streamState != WRITING) {
        addErrorMessage(formatMessage(WRITE_FAILED_WITH_CODE, END_WITHOUT_BEGIN));
        return false;
    }
    // Set before the chain is asked, so a second end fails with code 8 even if this one is refused
    // with code 9.
    flags.streamState = WRITTEN;
    if (chain.cacheCopy != nullptr) {
        chain.cacheCopy->end();
    }
    if (!nextStage(*this).end()) {
        addErrorMessage(formatMessage(WRITE_FAILED_WITH_CODE, END_REFUSED));
        return false;
    }
    return goOn();
}

// The inner block releases the mutex before the event is set and the display is notified, so a
// thread woken by either can read the status without waiting for this one.
bool Regenerate::setStatus(const KernelStatus& status) {
    {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    if (messageEvent.getHandle().isOpen()) {
        messageEvent.set();
    }
    if (dialogs.generationDisplay != nullptr) {
        dialogs.generationDisplay->postCommand(GenerationDisplay::STATUS_CHANGED);
    }
    return goOn();
}

bool Regenerate::beginToolpath() {
    // From here until endToolpath, moves and arcs are shown but not written. Points still in the
    // fragment are dropped.
    chain.previewActive = true;
    chain.previewFragment = NCToolpath::Fragment();
    return goOn();
}

bool Regenerate::endToolpath() {
    // An empty bracket adds nothing and asks for no refresh. The fragment is not reset here; the
    // next beginToolpath does that.
    if (!chain.previewFragment.isEmpty()) {
        Global::previewToolpath.apply(
            [&](NCToolpath& toolpath) { toolpath.addFragmentCopy(chain.previewFragment); });
        requestBackplotRefresh();
    }
    chain.previewActive = false;
    return goOn();
}
