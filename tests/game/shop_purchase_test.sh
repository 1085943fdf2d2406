#!/usr/bin/env bash
# A purchase end to end, headless, through the program's own start-up: a
# player with 2000 and the dresser "1" at level 1 (of 3) buys its next
# level for 1500 in the shop of a small test game. The players' file then
# holds the dresser at level 2 and 500 money; a second start of the game
# shows the shop with both (the next step, 3000, is more than the player
# has: the short dialog opens) and the file is still the same.
set -euo pipefail
kalio="$1"
game="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/prefs"
cp -r "$game" "$work/app"
# The profile as the game keeps it (the test game's players' key is empty:
# the file is plain XML).
python3 - "$work/prefs/users.dat" <<'PY'
import sys
from xml.sax.saxutils import escape
storage = ('<user_storage><group name="station_types"><item_type name="dresser"><item name="1">'
           '<param name="upgrade_level" value="1"/></item></item_type></group></user_storage>')
open(sys.argv[1], "w").write(
    '<userprofiles current_user_profile_name="Ada"><userprofile name="Ada"><params>'
    '<param name="money" value="2000"/><param name="Level" value="2"/>'
    '<param name="showing_shoping_time" value="yes"/></params>'
    '<datastorage>' + escape(storage) + '</datastorage></userprofile></userprofiles>\n')
PY

cat >"$work/buy.script" <<'SCRIPT'
wait 500
expect-screen GS_Main
clickwidget window:/button_shop
wait 500
expect-screen GS_Shop
clickwidget window:/gameboard/station_typesdresser1
wait 300
clickwidget window:/Kalio_upgrade_control/buttons1/button_buy
wait 300
clickwidget window:/button_done
wait 500
expect-screen GS_Main
quit
SCRIPT

cat >"$work/again.script" <<'SCRIPT'
wait 500
expect-screen GS_Main
clickwidget window:/button_shop
wait 500
expect-screen GS_Shop
# Level 2 of 3 now: the next step costs 3000, more than the 500 left.
clickwidget window:/gameboard/station_typesdresser1
wait 300
clickwidget window:/Kalio_upgrade_control/buttons2/button_cancel
wait 300
clickwidget window:/button_done
wait 500
expect-screen GS_Main
quit
SCRIPT

run() {  # run SCRIPT
  "$kalio" --headless --datadir "$work/app" --prefdir "$work/prefs" --script "$1" 2>"$work/err" ||
    { echo "run $1 failed:"; cat "$work/err"; tail -20 "$work/app/log.txt"; exit 1; }
}

check() {  # check WHEN: the saved profile holds level 2 and 500 money
  python3 - "$work/prefs/users.dat" "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ada = root.find("userprofile[@name='Ada']")
money = ada.find("params/param[@name='money']").get("value")
storage = ET.fromstring(ada.find("datastorage").text)
level = storage.find("group[@name='station_types']/item_type[@name='dresser']/item[@name='1']/param[@name='upgrade_level']").get("value")
if (level, money) != ("2", "500"):
    sys.exit(f"{sys.argv[2]}: dresser 1 at level {level}, money {money}; expected level 2, money 500")
print(f"{sys.argv[2]}: dresser 1 at level {level}, money {money}")
PY
}

run "$work/buy.script"
check "after the purchase"
grep -q "Item=station_typesdresser1(UpgLvl=2)" "$work/prefs/stats.log" ||
  { echo "the visit was not recorded:"; cat "$work/prefs/stats.log"; exit 1; }
run "$work/again.script"
check "after a restart"
