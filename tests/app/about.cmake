tarvolin_add_test(NAME about_box_test GUI
  SOURCES AboutBoxTest.cpp
  LIBS tarvolin_window)
