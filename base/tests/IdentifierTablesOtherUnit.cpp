// A second translation unit that uses the identifier tables, also from its own
// static initialisation.
#include "base/IdentifierTables.h"
#include "base/tests/IdentifierTablesView.h"

namespace {
const IdentifierTablesView seenAtStartUp = IdentifierTablesView::take();
}

IdentifierTablesView otherUnitViewAtStartUp() { return seenAtStartUp; }
IdentifierTablesView otherUnitViewNow() { return IdentifierTablesView::take(); }
