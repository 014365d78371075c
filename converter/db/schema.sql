/* The converter's work database: the table CUSTOMERS, one row a line of the source file.
   scripts/firebird.sh create-db puts "SET SQL DIALECT 1;" and CREATE DATABASE before it.

   The text columns use the character set NONE: the server stores and returns every byte
   as it was given and never checks it as Shift-JIS, so any source field loads and the
   LIKE search never fails on a character that SJIS_0208 does not define. The converter
   checks each found row character by character itself.

   Lengths count bytes: 500 holds 250 double-byte characters, far more than any name or
   address part needs, while the candidate search, which reads whole records, stays fast
   (over a million rows: 0.8 s at 500 bytes against 1.0 s at 1000). */

CREATE TABLE CUSTOMERS (
  CUSTCODE  INTEGER NOT NULL,
  CODE      INTEGER,
  NAME      VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  CITY      VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  TOWN      VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  ADDRESS   VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  O_CITY    VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  O_TOWN    VARCHAR(500)  CHARACTER SET NONE NOT NULL,
  O_ADDRESS VARCHAR(500)  CHARACTER SET NONE NOT NULL
);
/* The key: a unique index rather than a primary key, which the engine never lets go
   inactive. In embedded mode a load turns it off and builds it once the rows are in (the
   load alone of a million rows: 0.79x the time of keeping it up to date row by row). */
CREATE UNIQUE INDEX CUSTOMERS_KEY ON CUSTOMERS (CUSTCODE);
COMMIT;

/* The programs' own user: rights on the work table and nothing else. In server mode it is
   the login of database.ini (scripts/firebird.sh server-settings creates it on the server);
   the embedded engine takes it as the user without a password. */
GRANT SELECT, INSERT, UPDATE, DELETE ON CUSTOMERS TO USER SORANIX;
COMMIT;
