/*
 * Turns the command line into a checked RenderOptions and holds the text of --help. Qt's parser
 * splits the arguments; ParseRenderOptions then tests the values one after another, and the first
 * mistake leaves through Usage as an InputError, so a caller never sees half-checked options. Help
 * and version return early with the other fields at their defaults. The project and the table are
 * not opened here, so whatever depends on their contents, such as the highest entry or row number,
 * is checked later by the code that reads them.
 */
#include "cli/RenderOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include "cli/InputError.h"
#include "cli/OutputEncoding.h"
#include "cli/Placeholders.h"

namespace {

// The options that take a value, as they may be written.
const QStringList kValueOptions = {
    QStringLiteral("-o"),      QStringLiteral("--output"),  QStringLiteral("--text"),
    QStringLiteral("--data"),  QStringLiteral("-j"),        QStringLiteral("--jobs"),
    QStringLiteral("--rows"),  QStringLiteral("--quality"), QStringLiteral("--scale"),
    QStringLiteral("--shard"), QStringLiteral("--shards")};

// Adds the pointer to --help to each usage error. It never returns, so the code after a call can
// rely on the tested condition.
[[noreturn]] void Usage(const QString& message) {
  throw InputError(message +
                   QStringLiteral("\n（「hakubeta-render --help」で使い方を表示します）"));
}

// Reads one end of a range; whole is the complete value, quoted in the message so that the user
// sees what was typed. An empty text or a number too large for 64 bits makes ok false.
int64_t ReadRowNumber(const QString& text, const QString& whole) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // toLongLong accepts a leading plus sign, which is not part of the form A-B, so it is refused
  // separately.
  if (!ok || value < 1 || text.startsWith(QLatin1Char('+'))) {
    Usage(QStringLiteral(
              "--rows の行番号が正しくありません: %1（1 以上の整数で「A-B」「A-」「A」と書きます）")
              .arg(whole));
  }
  return value;
}

}  // namespace

// The first argument is skipped as the program's name. defaultJobs is taken as it is when -j is
// absent, so the caller must pass at least 1.
RenderOptions ParseRenderOptions(const QStringList& arguments, int defaultJobs) {
  QCommandLineParser parser;
  // A single dash before several letters means one long name: -jobs 4 is --jobs 4, and -j4 is an
  // unknown option called j4, not -j with the value 4.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // An option takes a value if it has a value name as its last argument; without one it is a flag.
  // These descriptions are not what --help prints, so a new option also needs its lines in
  // RenderHelpText, and one with a value needs a place in kValueOptions and, unless it may be
  // repeated, in the list of once-only options below.
  const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("出力ファイル"), QStringLiteral("FILE"));
  const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("項目の文字列"),
                                QStringLiteral("N=TEXT"));
  const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("表"),
                                QStringLiteral("FILE.csv"));
  const QCommandLineOption jobs({QStringLiteral("j"), QStringLiteral("jobs")},
                                QStringLiteral("同時に描く行の数"), QStringLiteral("N"));
  const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("行の範囲"),
                                QStringLiteral("A-B"));
  const QCommandLineOption overwrite(QStringLiteral("overwrite"), QStringLiteral("上書き"));
  const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("進み具合なし"));
  const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("画質"),
                                   QStringLiteral("N"));
  const QCommandLineOption lossless(QStringLiteral("lossless"), QStringLiteral("可逆圧縮"));
  const QCommandLineOption embedSrgb(QStringLiteral("embed-srgb"),
                                     QStringLiteral("sRGB プロファイルを埋め込む"));
  const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("倍率"),
                                 QStringLiteral("S"));
  const QCommandLineOption shard(QStringLiteral("shard"), QStringLiteral("分担"),
                                 QStringLiteral("K/N"));
  const QCommandLineOption shards(QStringLiteral("shards"), QStringLiteral("分ける数"),
                                  QStringLiteral("N"));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("使い方"));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("版"));
  parser.addOptions({output, text, data, jobs, rows, overwrite, quiet, quality, lossless, embedSrgb,
                     scale, shard, shards, help, version});
  // Serves only as a description for Qt; the parser does not enforce it, so the number of
  // positional arguments is checked by hand below.
  parser.addPositionalArgument(QStringLiteral("PROJECT"), QStringLiteral("プロジェクト"));

  // Unlike process(), parse() neither prints nor exits; it returns false and leaves the report to
  // this code.
  if (!parser.parse(arguments)) {
    if (!parser.unknownOptionNames().isEmpty()) {
      const QString name = parser.unknownOptionNames().first();
      // Qt gives the name without its dashes, so they are put back by length: one for a single
      // letter, two otherwise.
      Usage(QStringLiteral("知らないオプションです: %1%2")
                .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    // With no unknown option, a value option standing last, as in "p.hbproj -o", is what lacks its
    // value.
    if (!arguments.isEmpty() && kValueOptions.contains(arguments.last())) {
      Usage(QStringLiteral("オプション %1 の値がありません").arg(arguments.last()));
    }
    // What remains is, for example, a value given to a flag, as in --quiet=1.
    Usage(QStringLiteral("コマンドラインを読めません: %1").arg(parser.errorText()));
  }

  RenderOptions options;
  options.Help = parser.isSet(help);
  options.Version = parser.isSet(version);
  // Comes before the checks for a project and an output, so that --help works alone. A command
  // line that does not parse has already been refused, even with --help in it.
  if (options.Help || options.Version) return options;

  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty())
    Usage(QStringLiteral("プロジェクトファイル (.hbproj) を指定してください"));
  if (positional.size() > 1) {
    Usage(QStringLiteral("プロジェクトファイルは一つだけ指定できます（余分な引数: %1）")
              .arg(positional.mid(1).join(QLatin1Char(' '))));
  }
  options.ProjectPath = positional.first();
  // An empty argument (a shell variable that was never set, say) names no file at all.
  if (options.ProjectPath.isEmpty()) {
    Usage(QStringLiteral(
        "プロジェクトファイルの名前が空です（.hbproj のファイル名を指定してください）"));
  }

  // parser.value() returns the last value given, so without this a repeated option would silently
  // drop the earlier one. The long name covers the short one too: -o a --output b counts as two.
  // --text is left out because it may be repeated.
  for (const QString& name :
       {QStringLiteral("output"), QStringLiteral("data"), QStringLiteral("jobs"),
        QStringLiteral("rows"), QStringLiteral("quality"), QStringLiteral("scale"),
        QStringLiteral("shard"), QStringLiteral("shards")}) {
    if (parser.values(name).size() > 1) {
      Usage(QStringLiteral("オプション --%1 は一度だけ指定できます").arg(name));
    }
  }
  options.Output = parser.value(output);
  // An output that was not given and one given as an empty argument both read as empty and get the
  // same message.
  if (options.Output.isEmpty()) Usage(QStringLiteral("出力ファイルを -o で指定してください"));

  // The digits cannot contain "=", so the first one splits the value: "2=a=b" sets entry 2 to
  // "a=b", and "2=" empties it. The dot has to match line breaks too, or a text with a real one in
  // it would be refused.
  static const QRegularExpression textForm(QStringLiteral("^([0-9]+)=(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
  for (const QString& value : parser.values(text)) {
    const QRegularExpressionMatch match = textForm.match(value);
    bool ok = false;
    // No match, and a number too large for int, both leave ok false and reach the same message;
    // "0=x" is caught by the test for entry < 1.
    const int entry = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok || entry < 1) {
      Usage(QStringLiteral("--text は「N=文字列」と書きます（N は 1 から始まる項目の番号）: %1")
                .arg(value));
    }
    // Kept in the order given. Whether the project has such an entry is checked in EntryTemplates,
    // once the project is loaded.
    options.Texts.push_back(TextReplacement{entry, ExpandLineBreaks(match.captured(2))});
  }

  options.DataPath = parser.value(data);
  // An empty DataPath means a single picture everywhere else, so --data with an empty name must be
  // refused here, or it would quietly draw one picture without a table.
  if (parser.isSet(data) && options.DataPath.isEmpty()) {
    Usage(QStringLiteral("--data の表のファイル名が空です"));
  }

  // An upper wish only: Run lowers it to the number of rows and to what the memory holds.
  options.Jobs = defaultJobs;
  if (parser.isSet(jobs)) {
    bool ok = false;
    const int n = parser.value(jobs).toInt(&ok);
    if (!ok || n < 1 || n > 256) {
      Usage(QStringLiteral("-j の値が正しくありません: %1（1 から 256 までの整数）")
                .arg(parser.value(jobs)));
    }
    options.Jobs = n;
  }

  if (parser.isSet(rows)) {
    if (options.DataPath.isEmpty()) Usage(QStringLiteral("--rows は --data と一緒に使います"));
    const QString range = parser.value(rows);
    // The first dash splits the range. "-5" leaves nothing before it and "1-2-3" leaves "2-3"
    // after it; ReadRowNumber refuses both.
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    options.HasRows = true;
    if (dash < 0) {
      // A number without a dash is a range of one row: "7" gives 7 to 7.
      options.FirstRow = options.LastRow = ReadRowNumber(range, range);
    } else {
      options.FirstRow = ReadRowNumber(range.left(dash), range);
      const QString last = range.mid(dash + 1);
      // An open end, as in "5-", becomes the largest number, which SurveyTable cuts back to the
      // table's last row.
      options.LastRow = last.isEmpty() ? INT64_MAX : ReadRowNumber(last, range);
    }
    // "5-3" is refused, while "5-5" is one row.
    if (options.LastRow < options.FirstRow) {
      Usage(QStringLiteral("--rows の範囲が逆です: %1").arg(range));
    }
  }
  options.Overwrite = parser.isSet(overwrite);
  options.Quiet = parser.isSet(quiet);

  // Without the option Quality stays 0, which stands for the format's default; that is why 0
  // cannot be asked for here.
  if (parser.isSet(quality)) {
    bool ok = false;
    const int n = parser.value(quality).toInt(&ok);
    if (!ok || n < 1 || n > 100) {
      Usage(QStringLiteral("--quality の値が正しくありません: %1（1 から 100 までの整数）")
                .arg(parser.value(quality)));
    }
    options.Quality = n;
  }
  options.Lossless = parser.isSet(lossless);
  // The output's extension says the format (an extension a row fills in is checked per row).
  if (const QString problem = LosslessProblem(SaveFormatForPath(options.Output), options.Output);
      options.Lossless && !problem.isEmpty()) {
    Usage(problem);
  }
  options.EmbedSrgb = parser.isSet(embedSrgb);
  if (parser.isSet(scale)) {
    bool ok = false;
    const double value = parser.value(scale).toDouble(&ok);
    // Written as !(value > 0) rather than value <= 0 so that NaN is refused as well: each
    // comparison with it is false. Infinity fails the upper bound.
    if (!ok || !(value > 0) || value > 1) {
      Usage(QStringLiteral("--scale の値が正しくありません: %1（0 より大きく 1 以下。0.5 で半分）")
                .arg(parser.value(scale)));
    }
    options.Scale = value;
  }
  if (parser.isSet(shard) || parser.isSet(shards)) {
    if (options.DataPath.isEmpty()) {
      Usage(QStringLiteral("--shard と --shards は --data と一緒に使います"));
    }
    // Each of the two says how many parts there are, so together they could contradict each other.
    if (parser.isSet(shard) && parser.isSet(shards)) {
      Usage(QStringLiteral("--shard と --shards は一緒に使えません"));
    }
    if (parser.isSet(shard)) options.ShardOption = ParseShard(parser.value(shard));
    // Only the number of parts is known here; which part this run takes is worked out in Run by
    // ShardFromEnvironment. Without --shards the count stays 0.
    if (parser.isSet(shards)) options.ShardCount = ParseShardCount(parser.value(shards));
  }
  return options;
}

// Run passes the same defaultJobs here and to the parser, so the number shown is the one a run
// without -j starts from.
QString RenderHelpText(int defaultJobs) {
  // One string built from adjacent literals, wrapped by hand and ending in a line break, so it is
  // printed as it is. Its single %1 takes the job count; a percent sign followed by a digit
  // anywhere else would be taken for a placeholder too. The limits, defaults and exit statuses it
  // names are enforced elsewhere, for example quality 1 to 100 in ParseRenderOptions, and have to
  // be changed in both places.
  return QStringLiteral(
             "使い方:\n"
             "  hakubeta-render PROJECT.hbproj -o OUT.jpg\n"
             "  hakubeta-render PROJECT.hbproj --text 2='新しい見出し' -o OUT.png\n"
             "  hakubeta-render PROJECT.hbproj --data titles.csv -o 'out/{row}.jpg' [-j N] [--rows "
             "A-B]\n"
             "\n"
             "プロジェクト (.hbproj) "
             "の元の画像に項目の文字を合成した画像を、ウィンドウなしで書き出します\n"
             "（画面も X "
             "サーバーも要りません）。同じプロジェクトからは、メインウィンドウの画像の保存と\n"
             "同じバイト列の画像になります。\n"
             "\n"
             "画像の形式は出力ファイルの拡張子で決まります（大文字小文字は区別しません）:\n"
             "  .jpg .jpeg  JPEG（品質 100、ウィンドウの保存と同じ設定）\n"
             "  .png        PNG\n"
             "  .webp       WebP（品質 90）\n"
             "  .avif       AVIF（品質 70）\n"
             "  それ以外    BMP（拡張子がなくても BMP）\n"
             "元の画像は JPEG、BMP、PNG、WebP、HEIF（.heic）を中身で見分けて読みます。EXIF "
             "の向きの\n"
             "とおりに立て、色のプロファイル（ICC）があれば sRGB に変換します。\n"
             "\n"
             "オプション:\n"
             "  -o, --output FILE   書き出す画像のファイル名。--data のときはファイル名の型で、\n"
             "                      {row} は行番号（1 から。最後の行の番号の桁数まで 0 "
             "を詰めます）、\n"
             "                      {列名} "
             "はその行の列の値になります。値はファイル名に使えるように、\n"
             "                      「/」、NUL "
             "などの制御文字と先頭の「.」「:」が「_」に、空の値が「_」になります。\n"
             "  --text N=TEXT       N 番目（一覧の順で 1 から）の項目の文字列を TEXT にします。\n"
             "                      TEXT の中の「\\n」の 2 "
             "文字は改行になります。何度でも指定できます。\n"
             "  --data FILE.csv     表の 1 行ごとに画像を 1 枚書き出します。「--data "
             "-」は標準入力から、\n"
             "                      「--data "
             "<(コマンド)」はパイプから表を読みます（一度だけ読みます）。\n"
             "                      表は CSV（RFC 4180: "
             "カンマ区切り、\n"
             "                      "
             "「\"」で囲んだ値にはカンマ・改行・「\"\"」（「\"」一つ）を書けます）、\n"
             "                      文字コードは UTF-8、1 行目は列名です。空の行は飛ばします。\n"
             "                      項目の文字列の中の {列名} は、行ごとにその行の値になります\n"
             "                      （値の中の改行は改行になります）。--data がなければ { } "
             "はただの文字です。\n"
             "  -j, --jobs N        同時に描く行の数（既定はプロセッサーの数: %1）。\n"
             "                      いくつにしても、書き出す画像のバイト列は同じです。\n"
             "                      1 行を描くメモリーは画像の大きさで決まり、使えるメモリーに\n"
             "                      収まらない数のときは、収まる数（1 "
             "以上）に減らして知らせます。\n"
             "  --rows A-B          表の A 行目から B "
             "行目までだけを書き出します（行番号は列名の行を\n"
             "                      数えず 1 から）。「A-」は A 行目から最後まで、「A」は A "
             "行目だけです。\n"
             "                      長い表を何台かのマシンで分けて書き出すときに使います。\n"
             "  --quality N         JPEG、WebP、AVIF の品質（1 から "
             "100。大きいほどきれいで大きなファイル）。\n"
             "  --lossless          WebP を可逆圧縮で書き出します（--quality は使いません）。PNG "
             "と BMP は\n"
             "                      いつも可逆です。JPEG と AVIF には使えません（終了ステータス "
             "2）。\n"
             "  --embed-srgb        書き出す画像に sRGB の色のプロファイルを埋め込みます（BMP "
             "以外）。\n"
             "  --scale S           画像を S 倍に縮めて書き出します（0 < S ≦ 1。0.5 "
             "で幅と高さが半分、\n"
             "                      2 倍の大きさで作った画像の 1 倍版）。面積平均で縮めます。\n"
             "  --shard K/N         表の行を N 個に分けた K 番目（行番号を N で割った余りが K-1 "
             "の行。\n"
             "                      1 ≦ K ≦ N）だけを書き出します。K = 1 から N までの N "
             "回で、どの行も\n"
             "                      ちょうど一度書き出されます。--rows "
             "と一緒なら、その範囲の中で分けます。\n"
             "  --shards N          --shard がないとき、ジョブ配列の環境変数から K を決めます:\n"
             "                      JOB_COMPLETION_INDEX（Kubernetes の Indexed Job、0 "
             "から）、または\n"
             "                      SLURM_ARRAY_TASK_ID（SLURM_ARRAY_TASK_MIN から "
             "SLURM_ARRAY_TASK_STEP\n"
             "                      ずつ数えます。SLURM では N を省くと "
             "SLURM_ARRAY_TASK_COUNT）。\n"
             "  --overwrite         "
             "すでにあるファイルを上書きします。指定しないと、すでにあるファイルは\n"
             "                      そのままにして、その画像を失敗とします。\n"
             "  --quiet             進み具合を表示しません。\n"
             "  -h, --help          この説明を表示します。\n"
             "  --version           版を表示します。\n"
             "\n"
             "書き出し:\n"
             "  "
             "出力先のフォルダーがなければ作ります。画像は同じフォルダーの一時ファイルに書いてから"
             "\n"
             "  名前を付けるので、途中で失敗しても中断しても、書きかけのファイルは残りません。\n"
             "  "
             "端末では、標準エラー出力に進み具合（済んだ行数/"
             "全行数、速さ、残り時間）を表示します。\n"
             "  シフト JIS（コードページ 932）で表せない文字は、ウィンドウと同じく「?」で描き、\n"
             "  その文字を警告に示します。\n"
             "\n"
             "次のときは何も書き出さずに終わります（終了ステータス 2）:\n"
             "  コマンドラインの誤り、プロジェクトがない・読めない、元の画像がない・読めない、\n"
             "  表が読めない・UTF-8 でない・引用符が正しくない・行がない、--rows "
             "の始めの行が表にない、\n"
             "  表にない列名を {列名} に使っている、--text の番号の項目がない。\n"
             "次のときはその行だけを失敗とし、行番号と理由を示して、ほかの行は書き出します:\n"
             "  "
             "値の数が列の数より少ない・多い行、書き出せない画像、すでにあるファイル（--overwrite "
             "なし）、\n"
             "  前の行と同じ出力ファイル名。\n"
             "\n"
             "環境変数:\n"
             "  HAKUBETA_RENDER_MEMORY  同時に描く行が使ってよいメモリー（例: 512M、2G）。\n"
             "                      指定がなければ、システムの使えるメモリーです。\n"
             "\n"
             "中断:\n"
             "  Ctrl+C（SIGINT）、SIGTERM、SIGHUP では、描いている行を書き終えてから止まります\n"
             "  （終了ステータス 1）。もう一度送ると、すぐに終わります。nohup などで無視する\n"
             "  ように起動されたシグナルは、無視したままにします。\n"
             "\n"
             "終了ステータス:\n"
             "  0  すべての画像を書き出しました\n"
             "  1  書き出せなかった画像があります（ほかの画像は書き出しました。中断したときも 1）\n"
             "  2  使い方の誤り、または使えないプロジェクトか表です（何も書き出していません）\n")
      .arg(defaultJobs);
}
