#pragma once

#include "EditAction.h"

#include <memory>
#include <vector>

// Several changes made by one user action (an OK in the colour panel that applies to the
// ambient light and a light at once); undone in reverse order.
class CompoundEdit : public EditAction {
public:
    explicit CompoundEdit(std::string name);

    void add(std::unique_ptr<EditAction> part);
    bool empty() const;

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

private:
    std::string label;
    std::vector<std::unique_ptr<EditAction>> parts;
};
