// Ends the rows of one EboDesc/*.def file (see DescRows.h).

#undef EBO_TRANSITION
#undef EBO_CHILD_ORDER
#undef Const
#undef Bind
#undef EBO_CHILD_COUNT
#undef EBO_DESC_COUNT
