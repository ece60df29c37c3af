// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/workers/Stop.h"

#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace board {

// Work on a thread of a pool whose result the window's thread takes once it is there, and which it can drop at
// any moment without waiting: work no longer wanted is told to stop (it checks between blocks) and ends on its
// own, and a result that is dropped is freed on a worker, never on the window's thread, where freeing a large one
// takes tens of milliseconds.
template <typename Result> class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { drop(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Drops the work under way, if any, and starts work on pool. ended, if given, is called on the worker when the
    // work ended with a result (not when it was stopped).
    void start(QThreadPool& pool, std::function<Result(const std::stop_token&)> work, std::function<void()> ended = {})
    {
        drop();
        m_pool = &pool;
        m_state = std::make_shared<State>();
        pool.start([state = m_state, work = std::move(work), ended = std::move(ended)] {
            std::optional<Result> result;
            try {
                result.emplace(work(state->stop.get_token()));
            } catch (const Stopped&) {
            }
            bool kept = false;
            {
                const std::lock_guard lock(state->mutex);
                if (result && !state->stop.stop_requested()) {
                    state->result = std::move(result);
                    kept = true;
                }
                state->ended = true;
            }
            state->endedChanged.notify_all();
            // A result nobody wants any more goes here, on the worker.
            result.reset();
            if (kept && ended)
                ended();
        });
    }

    bool isStarted() const { return m_state != nullptr; }
    // Whether the work has ended (with a result or without one).
    bool hasEnded() const
    {
        if (!m_state)
            return true;
        const std::lock_guard lock(m_state->mutex);
        return m_state->ended;
    }
    // The result when the work has ended with one, else null; never waits.
    Result* ready()
    {
        if (!m_state)
            return nullptr;
        const std::lock_guard lock(m_state->mutex);
        return m_state->ended && m_state->result ? &*m_state->result : nullptr;
    }
    // Waits until the work has ended: for a result that is needed now, and nothing else may be done first.
    void wait() const
    {
        if (!m_state)
            return;
        std::unique_lock lock(m_state->mutex);
        m_state->endedChanged.wait(lock, [this] { return m_state->ended; });
    }
    // Waits for the work and takes its result; the job is empty afterwards.
    std::optional<Result> take()
    {
        wait();
        std::optional<Result> result;
        if (m_state) {
            result.swap(m_state->result);
            m_state.reset();
        }
        return result;
    }

    // Tells the work to stop and lets it go without waiting; a result already there is freed on a worker.
    void drop()
    {
        if (!m_state)
            return;
        std::optional<Result> doomed;
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->stop.request_stop();
            doomed = std::move(m_state->result);
            m_state->result.reset();
        }
        m_state.reset();
        if (doomed)
            freeOnWorker(*m_pool, std::move(*doomed));
    }

    // Lets result go on a worker of pool.
    static void freeOnWorker(QThreadPool& pool, Result&& result)
    {
        // A plain pointer: copies of the task are harmless, and only the worker deletes it.
        auto* doomed = new Result(std::move(result));
        pool.start([doomed] { delete doomed; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable endedChanged;
        std::stop_source stop;
        std::optional<Result> result;
        bool ended = false;
    };
    QThreadPool* m_pool = nullptr;
    std::shared_ptr<State> m_state;
};

} // namespace board
