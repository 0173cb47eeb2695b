/*
 * Runs a linking page from its table, moving values between the stored parameters and the
 * controls. The page engine handles the page table's controls, while the code here adds value
 * lists, pictures and lead-out twins. A refresh loads the lists, lets the engine update, copies
 * lead-in values to their twins, shows the pictures and ends with the table's own hook. Commands
 * and spin steps store the user's change first and then bring along what depends on it.
 */
#include "qor/ui/pages/engine/LinkingPage.h"

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/PictureWidget.h"
#include "mfcutil/widgets/TrackingToolTip.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ErrorReports.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

constexpr char16_t LINKING_SOURCE[] = u"qor/ui/pages/LinkingPage";

}  // namespace

// Refers to its table entry instead of copying it, so the table must outlive the page. keepOrder
// is set before the list is ever filled, so the items stay in the table's order.
struct LinkingPage::ValueCombo {
    explicit ValueCombo(const ValueComboSpec& spec) : spec(spec) { widget.keepOrder = true; }
    const ValueComboSpec& spec;
    mfcutil::widgets::SortedIntComboWidget widget;
    mfcutil::widgets::PictureWidget picture;
    int32_t bitmap = 0;
};

struct LinkingPage::Picture {
    explicit Picture(const PictureMap& spec) : spec(spec) {}
    const PictureMap& spec;
    mfcutil::widgets::PictureWidget widget;
    int32_t bitmap = 0;
};

BEGIN_MESSAGE_MAP(LinkingPage, ParametersPropertyPage)
ON_MESSAGE(platform::ui::WM_VSCROLL, &LinkingPage::onVerticalScroll)
END_MESSAGE_MAP()

LinkingPage::LinkingPage(const LinkingSpec& spec)
    : ParametersPropertyPage(spec.page.templateName), spec_(spec), engine_(*this, spec.page) {
    for (const ValueComboSpec& combo : spec.valueCombos) {
        combos_.push_back(std::make_unique<ValueCombo>(combo));
    }
    for (const PictureMap& picture : spec.pictures) {
        pictures_.push_back(std::make_unique<Picture>(picture));
    }
}

// Defined here because the unique_ptr members need ValueCombo and Picture complete to delete them.
LinkingPage::~LinkingPage() = default;

template <class Work>
void LinkingPage::guarded(Work&& work) {
    // An exception ends only the work passed in. Callers wrap steps separately, so a list that
    // fails to load does not keep the next one from loading.
    try {
        work();
    } catch (...) {
        reportCurrentException(CatchLocation{LINKING_SOURCE, static_cast<uint32_t>(__LINE__)});
    }
}

void LinkingPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    engine_.exchange(exchange);
    for (const std::unique_ptr<ValueCombo>& combo : combos_) {
        ui::DDX_Control(exchange, combo->spec.control, combo->widget);
        if (combo->spec.picture != 0) {
            ui::DDX_Control(exchange, combo->spec.picture, combo->picture);
        }
    }
    for (const std::unique_ptr<Picture>& picture : pictures_) {
        ui::DDX_Control(exchange, picture->spec.picture, picture->widget);
    }
}

bool LinkingPage::OnInitDialog() {
    ParametersPropertyPage::OnInitDialog();
    engine_.initialize();
    guarded([&] {
        // These defaults are written after the engine's initialization, so a strategy's value is
        // the one that stays. If two entries for one control both apply, the later wins.
        for (const StrategyReset& reset : spec_.strategyResets) {
            if (!reset.applies(engine_.strategy())) {
                continue;
            }
            // The cast gives null for a control that is missing or is no entity edit, and the
            // entry is then skipped.
            auto* field = dynamic_cast<mfcutil::widgets::EntityEditWidget*>(
                ui::CWnd::FromHandlePermanent(ui::getDlgItem(m_hWnd, reset.control)));
            if (field != nullptr) {
                field->defaultValue = getUnit() == 0 ? reset.reset.inches : reset.reset.millimetres;
            }
        }
    });
    return true;
}

void LinkingPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    for (const TextSpec& text : spec_.sharedTexts) {
        setItemText(text.control, text.text.getId());
    }
    // The lists need their items before the refresh that ends the engine's pass, because that
    // refresh looks up each stored value among them. With an empty list the value would count as
    // missing, and a KEEP_SELECTION list would store 0 over it.
    guarded([&] {
        for (const std::unique_ptr<ValueCombo>& combo : combos_) {
            fillCombo(*combo);
        }
    });
    // The engine's texts, its lists, then the refresh.
    engine_.localize();
}

void LinkingPage::fillCombo(ValueCombo& combo) {
    std::vector<mfcutil::widgets::SortedIntComboWidget::Item> items;
    for (const ValueItem& item : combo.spec.items(engine_.strategy())) {
        items.emplace_back(item.value, getMessageText(item.text));
    }
    // A refilled list starts without a selection: the refresh chooses.
    combo.widget.SetCurSel(-1);
    combo.widget.setItems(items);
    // Cleared again after filling, so that no selection left by setItems can pass for the user's
    // previous choice.
    combo.widget.SetCurSel(-1);
}

void LinkingPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    // The lists first: the engine's rules read what they store.
    for (const std::unique_ptr<ValueCombo>& combo : combos_) {
        guarded([&] { loadCombo(*combo); });
    }
    engine_.updateControls();
    // Follows the engine's update, so the twins are copied once the page's controls have been
    // refreshed.
    guarded([&] { mirror(std::nullopt); });
    guarded([&] { showPictures(); });
    if (spec_.refreshed != nullptr) {
        guarded([&] { spec_.refreshed(*this); });
    }
}

void LinkingPage::loadCombo(ValueCombo& combo) {
    combo.widget.EnableWindow(!isReadOnly());
    const int32_t stored = engine_.integer(combo.spec.parameter);
    // Suppose 7 is stored and a freshly refilled list offers 1 and 2. SELECT_FALLBACK with
    // fallback 2 selects and stores 2, KEEP_VALUE leaves 7 stored, and KEEP_SELECTION stores 0
    // because nothing is selected.
    if (combo.widget.indexOfValue(stored) >= 0) {
        combo.widget.selectValue(stored);
    } else if (combo.spec.missing == MissingValue::SELECT_FALLBACK) {
        combo.widget.selectValue(combo.spec.fallback);
    }
    selected(combo);
}

void LinkingPage::selected(ValueCombo& combo) {
    const int32_t value = combo.widget.getSelectedValue();
    // Without a selection the widget's value stands for no item, so a KEEP_VALUE list must not
    // write it over the stored one. A read-only sheet writes nothing either, but its picture is
    // still updated.
    const bool kept = combo.spec.missing == MissingValue::KEEP_VALUE && combo.widget.GetCurSel() < 0;
    if (!isReadOnly() && !kept) {
        getParameterMap().set<int>(combo.spec.parameter, value);
    }
    if (combo.spec.picture != 0) {
        combo.bitmap = bitmapOf(combo.spec.bitmaps, value);
        combo.picture.setBitmap(combo.bitmap, false);
    }
}

void LinkingPage::showPictures() {
    for (const std::unique_ptr<Picture>& picture : pictures_) {
        picture->bitmap = bitmapOf(picture->spec.bitmaps, engine_.integer(picture->spec.parameter));
        picture->widget.setBitmap(picture->bitmap, false);
    }
}

int32_t LinkingPage::pictureBitmap(int32_t picture) const {
    for (const std::unique_ptr<ValueCombo>& combo : combos_) {
        if (combo->spec.picture == picture) {
            return combo->bitmap;
        }
    }
    for (const std::unique_ptr<Picture>& shown : pictures_) {
        if (shown->spec.picture == picture) {
            return shown->bitmap;
        }
    }
    return engine_.pictureBitmap(picture);
}

void LinkingPage::mirror(std::optional<int32_t> leadIn) {
    // Without a switch there is nothing to mirror, and an explicit lead out keeps its own values.
    // The lookups here and below are dereferenced directly, so the table must pass
    // checkLinkingSpec, which reports a switch or mirror half that the table does not bind.
    if (spec_.explicitLeadOut == 0 || engine_.flag(findCheck(spec_.page, spec_.explicitLeadOut)->parameter)) {
        return;
    }
    for (const LeadMirror& twin : spec_.mirrors) {
        // Without a lead-in every twin is copied. A control that is no mirror's lead-in matches
        // nothing, so callers may pass any control.
        if (!leadIn || *leadIn == twin.leadIn) {
            engine_.assign(twin.leadOut, engine_.real(findField(spec_.page, twin.leadIn)->parameter));
        }
    }
}

// A length committed brings its percent along, and with it the twin.
int32_t LinkingPage::percentOf(int32_t control) const {
    // A mirror may name the percent field of a pair, so searching for the committed length itself
    // would miss the twin. If 10 is paired with percent 11, 10 gives 11, while 11 gives 11.
    for (const PercentPair& pair : spec_.page.percentPairs) {
        if (pair.absolute == control) {
            return pair.percent;
        }
    }
    return control;
}

std::optional<std::u16string> LinkingPage::getToolTipText(int32_t controlId) {
    if (std::optional<std::u16string> own = engine_.getToolTipText(controlId)) {
        return own;
    }
    // The shared tooltips serve several linking pages, so one is answered only for a control this
    // window really has.
    if (m_hWnd == nullptr || ui::getDlgItem(m_hWnd, controlId) == nullptr) {
        return std::nullopt;
    }
    for (const ToolTipSpec& tip : spec_.sharedToolTips) {
        if (tip.controls.contains(controlId)) {
            notifyMessageRequested(tip.text.getId());
            return std::u16string(mfcutil::widgets::toolTipTextBuffer(getMessageText(tip.text)));
        }
    }
    return std::nullopt;
}

bool LinkingPage::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    if (ParametersPropertyPage::OnCommand(wParam, lParam)) {
        return true;
    }
    const auto control = static_cast<int32_t>(ui::loWord(wParam));
    const uint32_t code = ui::hiWord(wParam);
    for (const std::unique_ptr<ValueCombo>& combo : combos_) {
        if (combo->spec.control == control) {
            if (code == ui::CBN_SELCHANGE) {
                guarded([&] {
                    // The choice is stored before the rules run, since they read the parameter and
                    // not the list.
                    selected(*combo);
                    engine_.applyRules();
                });
            }
            return code == ui::CBN_SELCHANGE;
        }
    }
    const bool handled = engine_.command(control, code);
    // The engine has handled the command by now, so the mirror reads the value just committed and
    // not the one before it.
    if (code == ui::EN_KILLFOCUS) {
        guarded([&] { mirror(percentOf(control)); });
    } else if (code == ui::BN_CLICKED) {
        guarded([&] {
            if (control == spec_.explicitLeadOut) {
                mirror(std::nullopt);
            }
            // Any click may have changed a parameter that a picture shows, so all of them are
            // looked up again.
            showPictures();
        });
    }
    return handled;
}

ui::LResult LinkingPage::onVerticalScroll(ui::WParam wParam, ui::LParam lParam) {
    // Acts once, when the scrolling ends, and not on each step in between. lParam is 0 for the
    // window's own scroll bar, which has no spin control to handle.
    if (ui::loWord(wParam) == ui::SB_ENDSCROLL && lParam != 0) {
        engine_.spinStepped(reinterpret_cast<ui::WindowHandle>(lParam));
        // A stepped lead-in field brings its twin along.
        const auto spin = static_cast<int32_t>(ui::getDlgCtrlId(reinterpret_cast<ui::WindowHandle>(lParam)));
        for (const FieldSpec& field : spec_.page.fields) {
            // Fields without a spin control hold 0 here, so the second test keeps an id of 0 from
            // matching them.
            if (field.spin == spin && field.spin != 0) {
                guarded([&] { mirror(percentOf(field.control)); });
            }
        }
    }
    return 0;
}
