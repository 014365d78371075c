/* The converter's work database: the table CUSTOMERS, one row a line of the source file.
   scripts/firebird.sh create-db puts "SET SQL DIALECT 1;" and CREATE DATABASE before it.

   The text columns use the character set NONE: the server stores and returns every byte
   as it was given and never checks it as Shift-JIS, so any source field loads and the
   LIKE search never fails on a character that SJIS_0208 does not define. Their lengths
   count bytes. The converter checks each found row character by character itself. */

CREATE TABLE CUSTOMERS (
  CUSTCODE  INTEGER NOT NULL,
  CODE      INTEGER,
  NAME      VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  CITY      VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  TOWN      VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  ADDRESS   VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  O_CITY    VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  O_TOWN    VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  O_ADDRESS VARCHAR(1000) CHARACTER SET NONE NOT NULL,
  CONSTRAINT PK_CUSTOMERS PRIMARY KEY (CUSTCODE)
);
COMMIT;
