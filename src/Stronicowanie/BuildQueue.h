#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

/** A thread of its own that builds jobs one after the other in the order they were asked for;
    the results wait until the frame takes them. A job holds copies of all it needs, so the thread
    never reads what the frame writes. Jobs and results carry a `ticket` by which their owner knows
    its own and drops the builds it no longer wants. The thread is joined when the queue goes,
    after the build under way. */
template <class Job, class Result>
class BuildQueue {
public:
    explicit BuildQueue(std::function<Result(Job&)> build) : build(std::move(build)), worker([this] { run(); }) {}
    ~BuildQueue()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        worker.join();
    }
    BuildQueue(const BuildQueue&) = delete;
    BuildQueue& operator=(const BuildQueue&) = delete;

    void submit(Job job)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    // Forgets the build of `ticket`: not started yet, or finished and not taken.
    void drop(unsigned long ticket)
    {
        std::lock_guard<std::mutex> guard(lock);
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.ticket == ticket; }), jobs.end());
        done.erase(std::remove_if(done.begin(), done.end(), [&](const Result& r) { return r.ticket == ticket; }),
                   done.end());
        idle.notify_all();
    }
    // Takes the builds finished so far, oldest first; never waits.
    std::vector<Result> finished()
    {
        std::vector<Result> taken;
        std::lock_guard<std::mutex> guard(lock);
        taken.swap(done);
        return taken;
    }
    // Waits until every build asked for so far is finished.
    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        idle.wait(guard, [this] { return jobs.empty() && !building; });
    }
    // Whether builds are asked for, under way, or finished and not taken.
    bool busy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return !jobs.empty() || building || !done.empty();
    }

private:
    void run()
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
            Result result = build(job);
            guard.lock();
            building = false;
            done.push_back(std::move(result));
            if (jobs.empty())
                idle.notify_all();
        }
        building = false;
        idle.notify_all();
    }

    std::function<Result(Job&)> build;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<Result> done;
    bool building = false;
    bool stopping = false;
    // Last: the thread starts once everything it uses is made.
    std::thread worker;
};
