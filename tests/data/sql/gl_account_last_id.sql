SELECT max(GLAccountID) FROM GLAccnt
