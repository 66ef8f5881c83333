SELECT G.GLAccountID, G.GLAccount, G.AccountName, G.AccountType, A.* FROM GLAccnt G LEFT OUTER JOIN GLActual A ON G.GLAccountID = A.GLAccountID
ORDER BY G.GLAccount, A.GLYear
