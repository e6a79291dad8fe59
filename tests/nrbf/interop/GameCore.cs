// The saved game's classes as a .NET program declares them, to check our streams against a stock
// BinaryFormatter.
using System;
using System.Collections.Generic;
using System.Reflection;

[assembly: AssemblyVersion("0.0.0.0")]

[Serializable]
public class Card {
  public int id;
  public int value;
  public bool jocker;
}

[Serializable]
public class PlayerState {
  public string name;
  public int score;
  public int movesInRow;
  public int movesFromStock;
  public int deltaScore;
  public List<Card> stockPile = new List<Card>();
  public List<Card> handCards = new List<Card>();
  public List<List<Card>> helpPiles = new List<List<Card>>();
}

[Serializable]
public class GameState {
  public int pileSize = 20;
  public int sequence;
  public int version;
  [NonSerialized] public Random _random;
  public float difficulty;
  public int playerOnTurn;
  public List<List<Card>> discardPiles = new List<List<Card>>();
  public List<Card> usedCards = new List<Card>();
  public List<Card> cardStock = new List<Card>();
  public List<PlayerState> players = new List<PlayerState>();
}
