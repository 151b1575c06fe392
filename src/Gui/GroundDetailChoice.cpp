/*
 * Fills a two-row combo box from the pages' present detail setting and passes each accepted row
 * back to them, row 0 as full and row 1 as coarse.
 */
#include "GroundDetailChoice.h"

#include "Stronicowanie.h"

#include <iostream>

namespace Gui {

GroundDetailChoice::GroundDetailChoice(MyGUI::Gui* gui, Ogre::Stronicowanie* pages) : pages(pages)
{
    MyGUI::ComboBox* combo = gui->findWidget<MyGUI::ComboBox>("tb1/detail");
    combo->removeAllItems();
    combo->addItem("Full");
    combo->addItem("Coarse");
    combo->setComboModeDrop(true);
    combo->setIndexSelected(pages && pages->getGroundDetail() == Ogre::Stronicowanie::DETAIL_COARSE ? 1 : 0);
    combo->eventComboAccept = MyGUI::newDelegate(this, &GroundDetailChoice::choose);
}

void GroundDetailChoice::choose(MyGUI::ComboBox*, size_t index)
{
    // Turns away an index that names neither row, such as MyGUI::ITEM_NONE, the largest size_t
    // value.
    if (!pages || index > 1)
        return;
    pages->setGroundDetail(index == 1 ? Ogre::Stronicowanie::DETAIL_COARSE : Ogre::Stronicowanie::DETAIL_FULL);
    std::cout << "Ground detail: " << (index == 1 ? "Coarse" : "Full") << std::endl;
}

} // namespace Gui
