#pragma once
// The direction list the strategy pages share: which ways a strategy may
// cut, by the operation's strategy (and, for pencil milling, by whether its
// offsets follow one seed only). The item's position is what is stored.

#include <span>

#include "qor/parameters/Strategy.h"

class Message;
class PageEngine;

// The items for a strategy; `seedOnly` says that pencil offsets follow no
// more than the seed. None, reported once, for a strategy that cuts in no
// such way.
std::span<const Message> directionItems(Strategy::Type strategy, bool seedOnly);
// The items for the page's strategy and set.
std::span<const Message> directionItems(const PageEngine& page);
// Every text the list may show.
std::span<const Message> allDirectionItems();
