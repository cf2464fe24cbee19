/*
 * Checks how the rows of a table are divided among several runs, so that together they write each
 * row once. A Shard is a position counted from 1 and a count, and rows are dealt out to the shards
 * in turn. It can be read from text of the form K/N or worked out from the variables a Kubernetes
 * or Slurm job array sets. Those variables are handed over through a lookup function, so the tests
 * answer from maps and do not depend on the environment they run in.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "cli/InputError.h"
#include "cli/Shards.h"

namespace {

TEST(ShardTest, EveryRowIsInExactlyOneShard) {
  for (int count : {1, 2, 3, 7}) {
    for (int64_t row = 1; row <= 50; ++row) {
      int holders = 0;
      // Holds adds 0 or 1, so a sum of 0 is a lost row and 2 a row written twice. Row 9 of 7
      // shards belongs to shard 2 alone: (9 - 1) % 7 + 1.
      for (int index = 1; index <= count; ++index) holders += Shard{index, count}.Holds(row);
      EXPECT_EQ(holders, 1) << "row " << row << " of " << count;
    }
  }
  // Rows 1, 4, 7 ... in the first of three, rows 3, 6, 9 ... in the last.
  EXPECT_TRUE((Shard{1, 3}.Holds(1)));
  EXPECT_TRUE((Shard{1, 3}.Holds(4)));
  EXPECT_TRUE((Shard{2, 3}.Holds(2)));
  EXPECT_TRUE((Shard{3, 3}.Holds(3)));
  EXPECT_TRUE((Shard{3, 3}.Holds(9)));
  EXPECT_FALSE((Shard{3, 3}.Holds(1)));
}

TEST(ShardTest, ParsesKOfN) {
  EXPECT_EQ(ParseShard(QStringLiteral("1/3")), (Shard{1, 3}));
  EXPECT_EQ(ParseShard(QStringLiteral("3/3")), (Shard{3, 3}));
  EXPECT_EQ(ParseShard(QStringLiteral("1/1")), (Shard{1, 1}));
  // Refused are positions outside 1 to N, a missing or extra part, a sign even where the number
  // would fit, and a count too large for a 32-bit int.
  for (const char* bad :
       {"0/3", "4/3", "3", "1/0", "-1/3", "a/b", "1/3/5", "", "/", "+1/3", "1/99999999999"}) {
    try {
      ParseShard(QString::fromUtf8(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find("--shard の値が正しくありません"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(ParseShardCount(QStringLiteral("4")), 4);
  // A count of 0 must be refused, since 0 stands for "--shards not given" in ShardFromEnvironment.
  EXPECT_THROW(ParseShardCount(QStringLiteral("0")), InputError);
}

struct EnvironmentCase {
  const char* name;
  int shards;  // --shards, 0 when not given
  std::map<std::string, std::string> variables;
  // Without a value no shard is chosen; it is not compared when a refusal is expected.
  std::optional<Shard> expected;
  const char* error;  // when not null, the words of the refusal
};

// A Kubernetes index counts from 0, so index 2 of 3 is shard 3. A Slurm task is (ID - MIN) / STEP
// + 1: ID 5 with MIN 1 and STEP 2 gives shard 3. A missing MIN counts as 0 and a missing STEP as
// 1. The count comes from --shards or SLURM_ARRAY_TASK_COUNT; with neither, a Slurm task is
// refused while a Kubernetes index is ignored.
const EnvironmentCase kEnvironmentCases[] = {
    {"no job array", 0, {}, std::nullopt, nullptr},
    {"Kubernetes index 0 of 3", 3, {{"JOB_COMPLETION_INDEX", "0"}}, Shard{1, 3}, nullptr},
    {"Kubernetes index 2 of 3", 3, {{"JOB_COMPLETION_INDEX", "2"}}, Shard{3, 3}, nullptr},
    {"Kubernetes without --shards", 0, {{"JOB_COMPLETION_INDEX", "1"}}, std::nullopt, nullptr},
    {"Kubernetes index past --shards",
     3,
     {{"JOB_COMPLETION_INDEX", "3"}},
     std::nullopt,
     "JOB_COMPLETION_INDEX の値 3 が分ける数 3 を超えています"},
    {"Kubernetes index not a number",
     3,
     {{"JOB_COMPLETION_INDEX", "x"}},
     std::nullopt,
     "環境変数 JOB_COMPLETION_INDEX の値が正しくありません"},
    {"Slurm array 0-2",
     0,
     {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "3"}},
     Shard{2, 3},
     nullptr},
    {"Slurm array 1-3",
     0,
     {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "3"}},
     Shard{3, 3},
     nullptr},
    {"Slurm with --shards", 4, {{"SLURM_ARRAY_TASK_ID", "2"}}, Shard{3, 4}, nullptr},
    {"Slurm array 1-9 step 2, task 5",
     0,
     {{"SLURM_ARRAY_TASK_ID", "5"},
      {"SLURM_ARRAY_TASK_MIN", "1"},
      {"SLURM_ARRAY_TASK_STEP", "2"},
      {"SLURM_ARRAY_TASK_COUNT", "5"}},
     Shard{3, 5},
     nullptr},
    {"Slurm array 1-9 step 2, last task",
     0,
     {{"SLURM_ARRAY_TASK_ID", "9"},
      {"SLURM_ARRAY_TASK_MIN", "1"},
      {"SLURM_ARRAY_TASK_STEP", "2"},
      {"SLURM_ARRAY_TASK_COUNT", "5"}},
     Shard{5, 5},
     nullptr},
    {"Slurm array 0-12 step 4 with --shards",
     4,
     {{"SLURM_ARRAY_TASK_ID", "12"}, {"SLURM_ARRAY_TASK_STEP", "4"}},
     Shard{4, 4},
     nullptr},
    {"Slurm task off its step",
     0,
     {{"SLURM_ARRAY_TASK_ID", "4"},
      {"SLURM_ARRAY_TASK_MIN", "1"},
      {"SLURM_ARRAY_TASK_STEP", "2"},
      {"SLURM_ARRAY_TASK_COUNT", "5"}},
     std::nullopt,
     "SLURM_ARRAY_TASK_STEP の 2 ずつ進んだ番号になっていません"},
    {"Slurm step 0",
     0,
     {{"SLURM_ARRAY_TASK_ID", "1"},
      {"SLURM_ARRAY_TASK_STEP", "0"},
      {"SLURM_ARRAY_TASK_COUNT", "2"}},
     std::nullopt,
     "SLURM_ARRAY_TASK_STEP の値が正しくありません"},
    {"Slurm without a count",
     0,
     {{"SLURM_ARRAY_TASK_ID", "2"}},
     std::nullopt,
     "--shards N で分ける数を指定してください"},
    {"--shards without a job array", 3, {}, std::nullopt, "--shards は、ジョブ配列の環境変数"},
};

class ShardEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(ShardEnvironmentTest, TakesTheShardFromTheJobArray) {
  const EnvironmentCase& c = GetParam();
  // A variable that is not in the map is answered with a null QString, which stands for "not set".
  auto environment = [&](const char* name) {
    const auto found = c.variables.find(name);
    return found == c.variables.end() ? QString() : QString::fromStdString(found->second);
  };
  try {
    EXPECT_EQ(ShardFromEnvironment(c.shards, environment), c.expected);
    // Getting here without an exception is a failure for the rows that expect a refusal.
    EXPECT_EQ(c.error, nullptr) << "accepted";
  } catch (const InputError& error) {
    // ASSERT stops the test on an unexpected refusal, before the null pointer could reach find
    // below.
    ASSERT_NE(c.error, nullptr) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
  }
}

// Every task of a stepped array (--array=MIN-MAX:STEP) together writes each row of the table
// exactly once.
TEST(ShardTest, StepArraysCoverTheTableOnce) {
  struct Array {
    int first, last, step;
  };
  // The third array has a step larger than its range, so it is a single task that must hold the
  // whole table.
  for (const Array array : {Array{1, 9, 2}, Array{0, 12, 4}, Array{3, 3, 5}, Array{10, 20, 1}}) {
    // The number of IDs the array really has: 1-9 step 2 gives 8 / 2 + 1 = 5 tasks.
    const int tasks = (array.last - array.first) / array.step + 1;
    std::map<int64_t, int> writers;
    for (int id = array.first; id <= array.last; id += array.step) {
      const std::map<std::string, std::string> variables = {
          {"SLURM_ARRAY_TASK_ID", std::to_string(id)},
          {"SLURM_ARRAY_TASK_MIN", std::to_string(array.first)},
          {"SLURM_ARRAY_TASK_MAX", std::to_string(array.last)},
          {"SLURM_ARRAY_TASK_STEP", std::to_string(array.step)},
          {"SLURM_ARRAY_TASK_COUNT", std::to_string(tasks)}};
      // With 0 for --shards the count has to come from SLURM_ARRAY_TASK_COUNT.
      const std::optional<Shard> shard = ShardFromEnvironment(0, [&](const char* name) {
        const auto found = variables.find(name);
        return found == variables.end() ? QString() : QString::fromStdString(found->second);
      });
      // Must end the test on failure, because the shard is dereferenced next.
      ASSERT_TRUE(shard.has_value());
      // Adding 0 still creates the map entry, so a row that no task holds appears below with a
      // count of 0 instead of going unnoticed.
      for (int64_t row = 1; row <= 40; ++row) writers[row] += shard->Holds(row);
    }
    for (const auto& [row, count] : writers) {
      EXPECT_EQ(count, 1) << "row " << row << " of --array=" << array.first << "-" << array.last
                          << ":" << array.step;
    }
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so "Slurm array 0-2"
// becomes "Slurm_array_0_2". Names in the table must still differ after that.
INSTANTIATE_TEST_SUITE_P(JobArrays, ShardEnvironmentTest, ::testing::ValuesIn(kEnvironmentCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
