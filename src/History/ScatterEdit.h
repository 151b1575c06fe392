#pragma once

#include "EditAction.h"
#include "Instances.h"

#include <string>
#include <vector>

// One scatter click or drag: the instances it planted and those it removed. Undo takes the
// planted ones away and puts the removed ones back, redo the other way round; both change the
// instances through Instances::add and remove, which tell the listeners.
class ScatterEdit : public EditAction {
public:
    ScatterEdit(std::string name, Instances* instances, std::vector<Instances::Instance> added,
                std::vector<Instances::Instance> removed);

    void undo() override;
    void redo() override;
    std::string name() const override;
    std::size_t bytes() const override;

    const std::vector<Instances::Instance>& added() const { return planted; }
    const std::vector<Instances::Instance>& removed() const { return taken; }

private:
    std::string label;
    Instances* instances;
    std::vector<Instances::Instance> planted, taken;
};
