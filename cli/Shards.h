#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// One share of a table spread over several machines or tasks: shard K of N holds the rows
// whose index (the row number less one) leaves K - 1 when divided by N, so N runs with
// K = 1 .. N write every row exactly once, each row on one of them.
struct Shard {
  int Index = 1;  // K, 1..Count
  int Count = 1;  // N

  bool Holds(int64_t row) const { return (row - 1) % Count == Index - 1; }
  bool operator==(const Shard&) const = default;
};

// Reads "K/N" (1 <= K <= N). A bad value throws InputError saying how it is written.
Shard ParseShard(const QString& text);

// Reads the N of --shards (a whole number of at least 1). Throws InputError.
int ParseShardCount(const QString& text);

// The shard of this run when --shard is not given, from a job array's environment:
// JOB_COMPLETION_INDEX (a Kubernetes Indexed Job, counting from 0) with --shards N; or
// SLURM_ARRAY_TASK_ID, counted from SLURM_ARRAY_TASK_MIN (0 when unset) in steps of
// SLURM_ARRAY_TASK_STEP (1 when unset), with N from
// --shards or else SLURM_ARRAY_TASK_COUNT. shardCount is --shards, 0 when not given;
// environment gives a variable's value, empty when unset. No job array: nothing.
// A value that does not fit throws InputError naming the variable.
std::optional<Shard> ShardFromEnvironment(int shardCount,
                                          const std::function<QString(const char*)>& environment);
