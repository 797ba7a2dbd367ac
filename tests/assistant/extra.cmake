# The chat tests draw the pictures a student attaches and decode what the request carries.
target_link_libraries(assistant_tst_ChatState PRIVATE Qt6::Gui)
