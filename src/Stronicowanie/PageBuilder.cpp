#include "PageBuilder.h"

#include <utility>

PageBuilder::PageBuilder() : queue(&PageBuilder::build) {}

PageBuilder::Result PageBuilder::build(Job& job)
{
    // The copy is the thread's own: nothing here touches the world or the engine.
    PageShape::Mesh mesh = PageShape(job.layout, job.samples).build();
    return Result{job.key, job.ticket, job.layout, std::move(job.samples), std::move(mesh)};
}
