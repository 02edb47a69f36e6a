#pragma once
// A CUPS print queue reached through libcups: the one printed output goes
// to when no printer is set, and its jobs, followed to their end.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paper.hpp"

namespace talverine::platform {

class CupsQueue {
public:
    struct Found {
        std::unique_ptr<CupsQueue> queue;
        bool schedulerAnswered = false;
        std::string problem;  // when no queue was found, why
    };
    // The queue named by LPDEST, else by PRINTER, else the user's default
    // destination, as lp would choose it.
    static Found find();

    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    const std::string& name() const { return name_; }
    // A queue without a driver: what it is sent reaches the printer as it is.
    bool raw() const { return raw_; }
    // The paper of the queue's default media, when it tells.
    std::optional<Paper> defaultPaper() const;

    // Sends one document of the MIME type `format` as a job and waits until
    // the job has ended, or the printer has stopped, or `stop` says so: the
    // job is then cancelled. Gives what went wrong, in plain words; empty
    // when the printer took the whole job.
    std::string print(std::string_view format, std::string_view document, const std::function<bool()>& stop);

private:
    struct State;
    explicit CupsQueue(std::unique_ptr<State> state);
    std::string follow(int job, const std::function<bool()>& stop);

    std::unique_ptr<State> state_;
    std::string name_;
    bool raw_ = false;
};

}  // namespace talverine::platform
