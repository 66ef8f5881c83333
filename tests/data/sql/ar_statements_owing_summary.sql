SELECT CustomerID, SUM(Owing), MIN(InvoiceDate)
FROM ARInv
WHERE Owing <> 0
GROUP BY CustomerID
