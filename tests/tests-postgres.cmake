# Against a PostgreSQL server: the throw-away cluster ctest starts for tests declared with
# POSTGRES (see cmake/SentrelTest.cmake), reached through Qt's PostgreSQL driver.
sentrel_add_test(NAME tst_pg_cluster SOURCES net/tst_pg_cluster.cpp POSTGRES)
