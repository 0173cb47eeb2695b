#include "qor/document/DefaultParameters.h"

#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "qor/Product.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

Unit toUnit(int32_t unit) { return unit == UNIT_INCHES ? UNIT_INCHES : UNIT_MILLIMETERS; }

std::u16string valueName(Strategy::Type strategy) { return toWideASCII(getStrategyKeyName(strategy)); }

}  // namespace

std::u16string getDefaultsKeyPath(int32_t unit) {
    return Product::getRegistryKey() + u"\\defaults\\" + unitName(unit);
}

Parameters loadDefaultParameters(Strategy::Type strategy, int32_t unit) {
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(unit),
                                              RegistryKey::kRead, RegistryKey::kDefaultView);
    Parameters set(strategy, toUnit(unit));
    set.comment = u"QOR";
    const Validified<std::u16string> text = key.getText(valueName(strategy));
    if (!text.isValid()) {
        return set;
    }
    // A read that fails part way keeps what it stored; only a document of the
    // strategy and unit asked for is used at all (one of the other unit would
    // bring its lengths in unconverted).
    Parameters stored = set;
    if (readParametersFromTextInUnit(*text, toUnit(unit), stored) == ParametersRead::OTHER_UNIT ||
        stored.get<Strategy::Type>(ParameterID::STRATEGY) != strategy) {
        return set;
    }
    stored.addDefaults(strategy, toUnit(unit), false);
    return stored;
}

bool saveDefaultParameters(const Parameters& set, int32_t unit) {
    try {
        const DOM::Node document = createParametersDocument(set, unit);
        if (document.isEmpty()) {
            return false;
        }
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(unit),
                                            RegistryKey::kWrite, RegistryKey::kDefaultView);
        const std::u16string text = DOM::getXML(document);
        return !key.isNull() && !text.empty() &&
               key.setText(valueName(set.get<Strategy::Type>(ParameterID::STRATEGY)), text) == 0;
    } catch (...) {
        // A set without a strategy.
        return false;
    }
}
