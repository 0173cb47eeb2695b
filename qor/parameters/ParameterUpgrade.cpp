// Parameters::upgrade: conversions of the parameters whose meaning changed
// between builds, chosen by the version the set records.

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;

const Message STEP_ALONG_REPLACED = "'Step along' replaced by 'Step along length'";

}  // namespace

Parameters upgradeStrategyParameters(const Parameters& parameters) {
    Parameters result = parameters;
    switch (result.get<int>(ID::STRATEGY)) {
        case Strategy::PENCIL:
            // One direction became a steep and a shallow one.
            if (result.contains(ID{10028})) {
                const int direction = result.get<int>(ID{10028});
                result.set(ID{10048}, direction == 1 || direction == 2 ? direction : 0);
                result.set(ID{10042}, direction);
                result.erase(ID{10028});
            }
            break;
        case Strategy::PARALLEL_ROUGHING:
            // The on/off switch became an angle.
            if (result.contains(ID{100})) {
                result.set(ID{20168}, result.get<bool>(ID{100}) ? 90.0 : 0.0);
                result.erase(ID{100});
            }
            break;
        case Strategy::SWARF:
            result.set(ID{104}, true);
            result.set(ID{20025}, 0.0);
            result.set(ID{10037}, 0);
            break;
        default:
            break;
    }
    return result;
}

bool Parameters::upgrade(Parameters& result, std::vector<std::u16string>& warnings) const {
    result = *this;
    const auto version = [this](ID id) { return static_cast<uint32_t>(get<int>(id)); };
    const uint32_t major = version(MAJOR);
    const uint32_t minor = version(MINOR);
    const uint32_t micro = version(MICRO);
    const uint32_t build = version(BUILD);

    // Earlier builds stored the linking offset with the opposite sign for mode 1.
    if ((major < 20 || build < 32334) && result.contains(ID{20140})) {
        if (result.get<int>(ID{10024}) == 1) {
            result.set(ID{20140}, -result.get<double>(ID{20140}));
        }
    }
    if ((major < 20 || build < 32480) && result.contains(ID{10044})) {
        warnings.push_back(getMessageText(STEP_ALONG_REPLACED));
        result.erase(ID{10044});
    }
    if (major <= 20 && minor == 0 && micro == 0 && build <= 32598) {
        result = upgradeStrategyParameters(result);
    }
    return true;
}
