#!/usr/bin/env python3
"""Writes a players' file (plain XML, to be encrypted with the users key) for
one player of the first salon as the game keeps her after two days: on day
3 with 1000 to spend, the salon's first pieces and her own figure bought,
the story's first pictures, the tutorial and the shop's introduction seen.

  make_player.py OUT.xml
"""
import sys
from xml.sax.saxutils import escape

ITEMS = {"station_types": {"wait": "123", "fitting": "1", "shoes": "1", "cash": "1"}, "workers": {"main": "1"}}
PARAMS = {"Level": 3, "money": 1000, "showing_shoping_time": "yes", "showing_comics_intro": "yes",
          "showing_tutorial": "yes"}


def main():
    storage = "<user_storage>" + "".join(
        f'<group name="{g}">' + "".join(
            f'<item_type name="{t}">' + "".join(f'<item name="{i}"><param name="upgrade_level" value="1"/></item>'
                                                for i in names) + "</item_type>"
            for t, names in types.items()) + "</group>" for g, types in ITEMS.items()) + "</user_storage>"
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write('<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params>'
                + "".join(f'<param name="{n}" value="{v}"/>' for n, v in PARAMS.items())
                + "</params><datastorage>" + escape(storage) + "</datastorage></userprofile></userprofiles>\n")


if __name__ == "__main__":
    main()
