SELECT D.Quantity, D.ItemID, D.UnitPrice, I.GLYear, I.GLPeriod, I.CustomerID, I.ExchangeRate, It.ItemTypeID, C.SalesmanID, S.FirstName, S.LastName, UPPER(S.FirstName + S.LastName) UpperFullName
FROM ARInvDet D LEFT OUTER JOIN ARInv I ON D.ARInvoiceID = I.ARInvoiceID
LEFT OUTER JOIN Item It on D.ItemID = It.ItemID
LEFT OUTER JOIN Customer C on I.CustomerID = C.CustomerID
LEFT OUTER JOIN Salesman S ON C.SalesmanID = S.SalesmanID
WHERE (I.Posted = true) AND (I.GLYear = 2000) AND (I.GLPeriod <= 12)
ORDER BY UpperFullName
