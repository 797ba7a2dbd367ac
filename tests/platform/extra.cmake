# The layout check lives with the tour, which runs it over every screen.
target_link_libraries(platform_tst_LayoutCheck PRIVATE tavrin_layoutcheck)
