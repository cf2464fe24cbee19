/*
 * Turns the --shard and --shards options, or the variables of a job array, into the share of a
 * table this run draws. Numbers go through one strict reader that answers -1 for what it does not
 * take, and the callers turn that into an InputError by way of Usage. Job arrays count tasks from
 * 0 or from a given first number while a Shard counts from 1, so both kinds of array end in the
 * same conversion.
 */
#include "cli/Shards.h"

#include <QStringList>

#include "cli/InputError.h"

namespace {

[[noreturn]] void Usage(const QString& message) {
  throw InputError(message +
                   QStringLiteral("\n（「hakubeta-render --help」で使い方を表示します）"));
}

// A whole number without a sign, or -1.
int64_t Whole(const QString& text) {
  // toLongLong by itself would take "+3" or " 3"; the look at the first character refuses both.
  // The INT32_MAX bound lets the callers narrow the result to int without loss.
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  if (!ok || text.isEmpty() || !text.at(0).isDigit() || value > INT32_MAX) return -1;
  return value;
}

}  // namespace

Shard ParseShard(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('/'));
  // Anything but two parts gives -1, so "3" and "1/2/3" meet the same refusal as "0/4" and "5/4".
  const int64_t k = parts.size() == 2 ? Whole(parts[0]) : -1;
  const int64_t n = parts.size() == 2 ? Whole(parts[1]) : -1;
  if (k < 1 || n < 1 || k > n) {
    Usage(
        QStringLiteral("--shard の値が正しくありません: %1（「K/N」と書きます。1 ≦ K ≦ N の整数で、"
                       "N 個に分けた K 番目です）")
            .arg(text));
  }
  return Shard{int(k), int(n)};
}

int ParseShardCount(const QString& text) {
  const int64_t n = Whole(text);
  if (n < 1) Usage(QStringLiteral("--shards の値が正しくありません: %1（1 以上の整数）").arg(text));
  return int(n);
}

std::optional<Shard> ShardFromEnvironment(int shardCount,
                                          const std::function<QString(const char*)>& environment) {
  auto number = [&](const char* name) {
    const QString value = environment(name).trimmed();
    const int64_t n = Whole(value);
    if (n < 0) {
      // The two-string form of arg fills both places at once, so a "%1" inside the value is not
      // replaced in turn.
      Usage(QStringLiteral("環境変数 %1 の値が正しくありません: %2（0 以上の整数）")
                .arg(QString::fromLatin1(name), value));
    }
    return n;
  };
  auto shardOf = [&](int64_t index, int64_t count, const char* name) {
    // index counts from 0: with a count of 4, index 3 becomes shard 4 of 4 and index 4 is refused.
    if (index >= count) {
      Usage(QStringLiteral("環境変数 %1 の値 %2 が分ける数 %3 を超えています（0 から %4 まで）")
                .arg(QString::fromLatin1(name))
                .arg(index)
                .arg(count)
                .arg(count - 1));
    }
    return Shard{int(index + 1), int(count)};
  };
  // A completion index without --shards gives no N, so the search goes on to the SLURM variables.
  if (!environment("JOB_COMPLETION_INDEX").isEmpty() && shardCount > 0) {
    return shardOf(number("JOB_COMPLETION_INDEX"), shardCount, "JOB_COMPLETION_INDEX");
  }
  if (!environment("SLURM_ARRAY_TASK_ID").isEmpty()) {
    const int64_t id = number("SLURM_ARRAY_TASK_ID");
    const int64_t first =
        environment("SLURM_ARRAY_TASK_MIN").isEmpty() ? 0 : number("SLURM_ARRAY_TASK_MIN");
    int64_t count = shardCount;
    // A count from --shards wins over the array's own.
    if (count == 0 && !environment("SLURM_ARRAY_TASK_COUNT").isEmpty()) {
      count = number("SLURM_ARRAY_TASK_COUNT");
    }
    if (count < 1) {
      Usage(QStringLiteral(
          "SLURM_ARRAY_TASK_ID で分けるには --shards N で分ける数を指定してください"));
    }
    if (id < first) {
      Usage(QStringLiteral("環境変数 SLURM_ARRAY_TASK_ID の値 %1 が SLURM_ARRAY_TASK_MIN の %2 "
                           "より小さくなっています")
                .arg(id)
                .arg(first));
    }
    // An array with a step (--array=1-9:2) numbers its tasks 1, 3, 5 ...: the task's place in
    // the array, not its number, is the shard, or the shards would skip and repeat rows.
    const int64_t step =
        environment("SLURM_ARRAY_TASK_STEP").isEmpty() ? 1 : number("SLURM_ARRAY_TASK_STEP");
    // Must come before the remainder and the division below, which a step of 0 would break.
    if (step < 1) {
      Usage(QStringLiteral(
                "環境変数 SLURM_ARRAY_TASK_STEP の値が正しくありません: %1（1 以上の整数）")
                .arg(step));
    }
    if ((id - first) % step != 0) {
      Usage(
          QStringLiteral("環境変数 SLURM_ARRAY_TASK_ID の値 %1 が、SLURM_ARRAY_TASK_MIN の %2 から "
                         "SLURM_ARRAY_TASK_STEP の %3 ずつ進んだ番号になっていません")
              .arg(id)
              .arg(first)
              .arg(step));
    }
    // With MIN 1 and STEP 2, ID 5 gives (5 - 1) / 2 = 2, shard 3; ID 4 was refused above, as 3 % 2
    // is 1.
    return shardOf((id - first) / step, count, "SLURM_ARRAY_TASK_ID");
  }
  // Without a task number, --shards cannot say which share is meant; going on would draw the whole
  // table in each task.
  if (shardCount > 0) {
    Usage(
        QStringLiteral("--shards は、ジョブ配列の環境変数 JOB_COMPLETION_INDEX か "
                       "SLURM_ARRAY_TASK_ID があるときに使います（なければ --shard K/N）"));
  }
  return std::nullopt;
}
