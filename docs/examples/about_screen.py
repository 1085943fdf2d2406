# An "About" dialog opened from the main menu, written with the helpers of
# content/src/make_game_definition.py. In that file: add the two functions,
# about_button() to the list of main_menu(), and about() to the screens
# game() writes.


def about():
    content = [
        text("message", "font_body", 30, 48, 420, 118, "%about_text%", color=PLUM, multiline="yes"),
        button("button_close", 150, 180, "%btn_close%", small=True, actiontype="closegamescreen"),
    ]
    return screen("GameScreen", "GS_About", dialog("small", 230, "%title_about%", content))


def about_button():
    return button("button_about", 352, 666, "%btn_about%", actiontype="showgamescreen",
                  gamescreenname="GS_About")
