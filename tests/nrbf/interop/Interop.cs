// json IN: the state a stock BinaryFormatter reads, as the game's one-line JSON.
// reserialize IN OUT: read and write again with a stock BinaryFormatter.
// make OUT: a table made as .NET code makes it (lists grown by Add, lists that once held hundreds
// of places and were trimmed back, a cleared pile, shared names, one empty list object used
// twice), written by a stock BinaryFormatter; prints its JSON.
// make-shared OUT: a table no game reaches (one card in two lists, one help pile list shared by
// two players), written by a stock BinaryFormatter.
// time IN ROUNDS: the median microseconds of one round trip of the table in memory, written and
// read again by a stock BinaryFormatter, over that many rounds.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

static class Interop {
  static string Json(Card c) {
    return "{\"id\":" + c.id + ",\"value\":" + c.value + ",\"jocker\":" + (c.jocker ? "true" : "false") + "}";
  }
  static string Json(List<Card> cards) { return "[" + string.Join(",", cards.ConvertAll(Json)) + "]"; }
  static string Json(List<List<Card>> piles) { return "[" + string.Join(",", piles.ConvertAll(Json)) + "]"; }
  static string Quote(string s) {
    if (s == null) return "null";
    var b = new StringBuilder("\"");
    foreach (char ch in s) {
      if (ch == '"' || ch == '\\') b.Append('\\').Append(ch);
      else if (ch < 0x20) b.AppendFormat("\\u{0:x4}", (int)ch);
      else b.Append(ch);
    }
    return b.Append('"').ToString();
  }
  static string Json(PlayerState p) {
    return "{\"name\":" + Quote(p.name) + ",\"score\":" + p.score + ",\"movesInRow\":" + p.movesInRow +
           ",\"movesFromStock\":" + p.movesFromStock + ",\"deltaScore\":" + p.deltaScore +
           ",\"stockPile\":" + Json(p.stockPile) + ",\"handCards\":" + Json(p.handCards) +
           ",\"helpPiles\":" + Json(p.helpPiles) + "}";
  }
  static string Json(GameState g) {
    return "{\"pileSize\":" + g.pileSize + ",\"sequence\":" + g.sequence + ",\"version\":" + g.version +
           ",\"difficulty\":" + g.difficulty.ToString("R", CultureInfo.InvariantCulture) +
           ",\"playerOnTurn\":" + g.playerOnTurn + ",\"discardPiles\":" + Json(g.discardPiles) +
           ",\"usedCards\":" + Json(g.usedCards) + ",\"cardStock\":" + Json(g.cardStock) +
           ",\"players\":[" + string.Join(",", g.players.ConvertAll(Json)) + "]}";
  }

  static GameState Read(string path) {
    using (var f = File.OpenRead(path)) return (GameState)new BinaryFormatter().Deserialize(f);
  }
  static void Write(GameState g, string path) {
    using (var f = File.Create(path)) new BinaryFormatter().Serialize(f, g);
  }
  static Card Draw(GameState g) {
    var c = g.cardStock[0];
    g.cardStock.RemoveAt(0);
    return c;
  }

  // Grows a list far past its items and trims it back, as a list that once held many cards:
  // its capacity stays, the rest of its array empty.
  static void GrowAndTrim(List<Card> list, int grownTo) {
    int keep = list.Count;
    while (list.Count < grownTo) list.Add(null);
    list.RemoveRange(keep, list.Count - keep);
  }

  static GameState Made() {
    var g = new GameState { pileSize = 12, difficulty = 0.3f, version = 17, playerOnTurn = 2 };
    for (int i = 0; i < 146; i++) g.cardStock.Add(new Card { id = g.sequence++, value = i < 144 ? i % 12 + 1 : 0, jocker = i >= 144 });
    for (int i = 0; i < 4; i++) g.discardPiles.Add(new List<Card>());
    for (int v = 0; v < 5; v++) g.discardPiles[1].Add(Draw(g));
    var joker = g.cardStock[g.cardStock.Count - 1];
    g.cardStock.RemoveAt(g.cardStock.Count - 1);
    joker.value = 6;
    g.discardPiles[1].Add(joker);
    for (int v = 0; v < 3; v++) g.usedCards.Add(Draw(g));
    g.discardPiles[2].Add(Draw(g));
    g.discardPiles[2].Clear();
    GrowAndTrim(g.discardPiles[2], 300);
    GrowAndTrim(g.usedCards, 600);
    string shared = "Игрок 東京";
    string[] names = { shared, shared, null };
    for (int p = 0; p < 3; p++) {
      var ps = new PlayerState { name = names[p], score = p * 7, movesInRow = p, movesFromStock = 1, deltaScore = 2 };
      for (int k = 0; k < 4; k++) ps.helpPiles.Add(new List<Card>());
      for (int k = 0; k < 12; k++) ps.stockPile.Add(Draw(g));
      for (int k = 0; k < 5; k++) ps.handCards.Add(Draw(g));
      ps.helpPiles[p].Add(Draw(g));
      GrowAndTrim(ps.stockPile, 257);
      GrowAndTrim(ps.handCards, 600);
      foreach (var pile in ps.helpPiles) GrowAndTrim(pile, 300 + 200 * p);
      g.players.Add(ps);
    }
    g.players[2].helpPiles[3] = g.players[1].helpPiles[3];
    return g;
  }

  static GameState Shared() {
    var g = new GameState { pileSize = 12, difficulty = 0.3f, version = 17, playerOnTurn = 2 };
    for (int i = 0; i < 146; i++) g.cardStock.Add(new Card { id = g.sequence++, value = i < 144 ? i % 12 + 1 : 0, jocker = i >= 144 });
    for (int i = 0; i < 4; i++) g.discardPiles.Add(new List<Card>());
    for (int v = 0; v < 5; v++) g.discardPiles[1].Add(Draw(g));
    var joker = g.cardStock[g.cardStock.Count - 1];
    g.cardStock.RemoveAt(g.cardStock.Count - 1);
    joker.value = 6;
    g.discardPiles[1].Add(joker);
    for (int v = 0; v < 3; v++) g.usedCards.Add(Draw(g));
    g.discardPiles[2].Add(Draw(g));
    g.discardPiles[2].Clear();
    string shared = "Игрок 東京";
    string[] names = { shared, shared, null };
    for (int p = 0; p < 3; p++) {
      var ps = new PlayerState { name = names[p], score = p * 7, movesInRow = p, movesFromStock = 1, deltaScore = 2 };
      for (int k = 0; k < 4; k++) ps.helpPiles.Add(new List<Card>());
      for (int k = 0; k < 12; k++) ps.stockPile.Add(Draw(g));
      for (int k = 0; k < 5; k++) ps.handCards.Add(Draw(g));
      ps.helpPiles[p].Add(Draw(g));
      g.players.Add(ps);
    }
    g.usedCards.Add(g.players[0].handCards[2]);
    g.players[2].helpPiles = g.players[1].helpPiles;
    return g;
  }

  static double MedianRoundTrip(GameState g, int rounds) {
    var formatter = new BinaryFormatter();
    var times = new double[rounds];
    var clock = new Stopwatch();
    for (int i = 0; i < rounds; i++) {
      clock.Restart();
      var stream = new MemoryStream();
      formatter.Serialize(stream, g);
      stream.Position = 0;
      g = (GameState)formatter.Deserialize(stream);
      clock.Stop();
      times[i] = clock.Elapsed.TotalMilliseconds * 1000.0;
    }
    Array.Sort(times);
    return times[rounds / 2];
  }

  static int Main(string[] args) {
    switch (args[0]) {
      case "json": Console.WriteLine(Json(Read(args[1]))); return 0;
      case "reserialize": Write(Read(args[1]), args[2]); return 0;
      case "make": { var g = Made(); Write(g, args[1]); Console.WriteLine(Json(g)); return 0; }
      case "make-shared": Write(Shared(), args[1]); return 0;
      case "time":
        Console.WriteLine(MedianRoundTrip(Read(args[1]), int.Parse(args[2])).ToString("F1", CultureInfo.InvariantCulture));
        return 0;
    }
    return 2;
  }
}
