// The picks the geometry page asks the sheet for: the operation's surfaces
// chosen in the host's graphics, chains chained there, and a chain found by
// one of its entities, taken while the sheet stands aside (SheetPicking.cpp).

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/mastercam/Boundary.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/ui/pages/common/GeometryPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace {

const Message PICK_CHAIN_ENTITY = "Please select an entity of the desired chain.";

// Points, lines, arcs, splines and NURBS curves: what chains are made of.
constexpr int32_t CHAIN_MEMBER_KINDS = 0x1F;

}  // namespace

void ParametersPropertySheet::selectGeometryFromGraphics(uint32_t command) {
    GeometryPropertyPage* page = getGeometryPage();
    switch (command) {
        case GeometryPropertyPage::PICK_SURFACES:
        case 1003:
        case GeometryPropertyPage::PICK_SURFACES_AGAIN: {
            const bool selected = MasterCam::selectSurfaces(operationId_) == 0;
            if (page != nullptr) {
                page->updateControls();
                // A cancelled selection changes nothing, nor does it forget an earlier change.
                if (selected && command != GeometryPropertyPage::PICK_SURFACES_AGAIN) {
                    page->surfacesModified = true;
                }
            }
            break;
        }
        case GeometryPropertyPage::PICK_CHAINS:
            if (mastercam::Boundary::getChains(mastercam::Operation(operationId_)) == 0) {
                working_.set(ParameterID::CHAINS_CHANGED, true);
                if (page != nullptr) {
                    page->insertChains();
                }
            }
            break;
        case GeometryPropertyPage::PICK_CHAIN_BY_ENTITY: {
            MasterCam::setPrompt(getMessageText(PICK_CHAIN_ENTITY));
            mastercam::DB_LIST_ENT* picked = MasterCam::selectEntity(CHAIN_MEMBER_KINDS);
            MasterCam::clearPrompt();
            if (picked != nullptr && page != nullptr) {
                const mastercam::Entity entity(picked);
                page->selectChainByLinkEntity(mastercam::ChainManager::findChainOf(operationId_, entity));
            }
            break;
        }
        default:
            break;
    }
}
