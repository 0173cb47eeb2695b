#pragma once
// The strategy pages the add-in has, as their tables register them when the
// add-in loads, and what follows from the tables alone: the pick targets the
// pages' fields hand out (which parameter a picked value goes to and which
// page shows it) and every text the pages show.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qor/parameters/ParameterID.h"
#include "qor/ui/pages/engine/PageSpec.h"
#include "qor/ui/sheet/PageSet.h"

class Message;

// Registers the table and makes the sheet build its page class with `Page`.
void registerStrategyPage(const PageSpec& spec, PageFactory factory);
template <class Page>
void registerStrategyPage(const PageSpec& spec) {
    registerStrategyPage(spec, [](ParametersPropertySheet&) { return std::make_shared<Page>(); });
}

// Registers a page class and its table as the add-in loads: one constant of
// it in the page's unit, defined after the table.
template <class Page>
struct StrategyPageRegistration {
    explicit StrategyPageRegistration(const PageSpec& spec) { registerStrategyPage<Page>(spec); }
};

// In the order they registered.
std::vector<const PageSpec*> registeredPageSpecs();
const PageSpec* findPageSpec(PageClass pageClass);

// A pick target a page's field hands out: the field's own parameter, and
// the page to refresh once the picked value is stored.
struct PagePickTarget {
    int32_t target = 0;
    ParameterID parameter{};
    bool integer = false;  // an integer parameter takes the value truncated toward zero
    PageClass page{};
};
// Every target of the registered pages, by target.
std::vector<PagePickTarget> pagePickTargets();
std::optional<PagePickTarget> findPagePickTarget(int32_t target);

// Every text of the table: its texts, combo items and tooltips.
std::vector<const Message*> pageMessages(const PageSpec& spec);
