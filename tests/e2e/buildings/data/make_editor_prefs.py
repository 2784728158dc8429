"""Writes the saved progress the editor's window run starts from: a preference store of the
game's own shape holding gems enough to buy a few buildings.

    python3 tests/e2e/buildings/data/make_editor_prefs.py
"""
import os
import sqlite3

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "editor-data", "prefs.sqlite")
APPLICATION_ID = 0x50505953  # "PPYS", as the game marks its stores
SCHEMA_VERSION = 1
INT = 0

os.makedirs(os.path.dirname(OUT), exist_ok=True)
if os.path.exists(OUT):
    os.remove(OUT)
db = sqlite3.connect(OUT)
db.executescript(
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2), value) WITHOUT ROWID;"
    "PRAGMA user_version = %d; PRAGMA application_id = %d;" % (SCHEMA_VERSION, APPLICATION_ID))
db.execute("INSERT INTO prefs VALUES (?, ?, ?)", ("[-GEM_COUNT-]", INT, 500))
db.commit()
db.close()
