#include "base/net/NetSettings.h"

std::u16string getUpdateServerAddress() { return kDefaultUpdateServerAddress; }

std::u16string getDateTimeAnswerCode() { return {}; }
