SELECT GLAccountID FROM GLAccnt
WHERE AccountType = 5
