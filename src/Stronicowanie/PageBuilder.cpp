#include "PageBuilder.h"

#include <algorithm>
#include <utility>

PageBuilder::PageBuilder() : worker([this] { run(); }) {}

PageBuilder::~PageBuilder()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    worker.join();
}

void PageBuilder::submit(Job job)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void PageBuilder::drop(unsigned long ticket)
{
    std::lock_guard<std::mutex> guard(lock);
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&](const Job& job) { return job.ticket == ticket; }), jobs.end());
    done.erase(std::remove_if(done.begin(), done.end(), [&](const Result& result) { return result.ticket == ticket; }),
               done.end());
    idle.notify_all();
}

std::vector<PageBuilder::Result> PageBuilder::finished()
{
    std::vector<Result> taken;
    std::lock_guard<std::mutex> guard(lock);
    taken.swap(done);
    return taken;
}

void PageBuilder::wait()
{
    std::unique_lock<std::mutex> guard(lock);
    idle.wait(guard, [this] { return jobs.empty() && !building; });
}

void PageBuilder::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !jobs.empty(); });
        if (stopping)
            break;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        building = true;
        guard.unlock();
        // The copy is the thread's own: nothing here touches the world or the engine.
        PageShape::Mesh mesh = PageShape(job.layout, job.samples).build();
        guard.lock();
        building = false;
        done.push_back(Result{job.key, job.ticket, job.layout, std::move(job.samples), std::move(mesh)});
        if (jobs.empty())
            idle.notify_all();
    }
    building = false;
    idle.notify_all();
}
