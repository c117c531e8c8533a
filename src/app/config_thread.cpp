/*
 * Runs the configuration factory on a POSIX thread with a set stack size and waits for it to
 * finish. Exceptions thrown by the factory are caught on that thread and turned into an error, so
 * the outer result reports only a failure to create the thread.
 */
#include "app/config_thread.hpp"

#include <cstring>
#include <exception>
#include <pthread.h>

namespace pebblewick {
namespace {

// The job lives on the caller's stack and outlives the thread, because the caller joins before it
// returns.
struct ConfigJob {
    const ConfigFactory* make_config;
    std::optional<Result<AppConfig>> result;
};

void* run_config_job(void* argument) {
    auto* job = static_cast<ConfigJob*>(argument);
    try {
        // Every path sets `result`, so the dereference after the join always finds a value.
        job->result.emplace((*job->make_config)());
    } catch (const std::exception& failure) {
        job->result.emplace(error(failure.what()));
    } catch (...) {
        job->result.emplace(error("unknown exception"));
    }
    return nullptr;
}

} // namespace

Result<Result<AppConfig>> build_config_on_thread(const ConfigFactory& make_config) {
    ConfigJob job{.make_config = &make_config, .result = std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, config_thread_stack_bytes);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, run_config_job, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        // pthread_create returns the error number directly rather than setting errno, so it is
        // passed to strerror as is.
        return error(std::strerror(created));
    }
    // The join must come before `result` is read, or the read would race the thread.
    pthread_join(thread, nullptr);
    return std::move(*job.result);
}

} // namespace pebblewick
