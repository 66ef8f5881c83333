SELECT g.GLAccount, g.AccountName, g.AccountType, a.* FROM GLActual a
INNER JOIN GLAccnt g on a.GLAccountID = g.GLAccountID WHERE a.GLYear=:SelectedGLYear
ORDER BY g.GLAccount
