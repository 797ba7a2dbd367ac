# The narrow-window check of the catalogue's message uses the tour's layout check.
target_link_libraries(assignments_tst_SolvedAssignmentsScreen PRIVATE tavrin_layoutcheck)
