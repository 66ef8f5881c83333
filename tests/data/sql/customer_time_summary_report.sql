SELECT T.CustomerID, C.CustomerName, T.JobID, J.JobName, SUM(T.Hours) TotalHours
FROM TimeSht T INNER JOIN Customer C ON T.CustomerID = C.CustomerID
INNER JOIN Job J ON T.JobID = J.JobID
WHERE (T.WorkDate BETWEEN :DateFrom AND :DateTo)
GROUP BY C.CustomerName, T.CustomerID, J.JobName, T.JobID
